#pragma once

#include "ASN1Pkix/Oids.h"
#include "NvCrypto/AlgorithmCodes.h"
#include "Util/ByteString.h"

namespace Halyard {

/// What the answer to the handle's last request has to match.
struct TimeStampRequestState {
    ByteString hashOid;
    ByteString pMsgImprint;
    ByteString pNonce;
    ByteString pPolicy;  ///< empty when any will do
};

/// A hash that an imprint may use.
struct ImprintHash {
    int code;
    const char* oid;
    const char* name;
};

inline constexpr ImprintHash kImprintHashes[] = {
    {alg::kSha1, oid::kSha1, "SHA1"}, {alg::kSha256, oid::kSha256, "SHA256"}, {alg::kSha512, oid::kSha512, "SHA512"},
    {alg::kMd5, oid::kMd5, "MD5"},    {alg::kHas160, oid::kHas160, "HAS160"},
};

}  // namespace Halyard
