/*
 * Translates the API's hash codes into the toolkit's and encodes a digest as DigestInfo.
 */
#include "LarkApi/ApiHash.h"

#include "ASN1/ASN1Null.h"
#include "ASN1Pkix/pkcs/RDigestInfo.h"
#include "NvCrypto/AlgorithmCodes.h"
#include "NvProcess/cert/PAlgorithmUtil.h"
#include "lark/algorithms.h"

namespace Halyard {

// Flags must be masked off with kHashCodeMask first, or a known code matches no case. Zero and no
// value differ: the first leaves the choice open, the second is an error for the caller to report.
std::optional<int> toolkitHashOf(int apiCode) {
    switch (apiCode) {
        case LARK_HASH_DEFAULT: return 0;
        case LARK_HASH_SHA1: return alg::kSha1;
        case LARK_HASH_MD5: return alg::kMd5;
        case LARK_HASH_HAS160: return alg::kHas160;
        case LARK_HASH_SHA256: return alg::kSha256;
        case LARK_HASH_SHA512: return alg::kSha512;
        default: return std::nullopt;
    }
}

ByteString encodeDigestInfo(int hash, ByteView digest) {
    RDigestInfo info;
    PAlgorithmUtil().makeDigestAlgID(hash, info.m_digestAlgorithm);
    info.m_digestAlgorithm.setParameters(ASN1Null().toASN1Object());
    // Borrowed, so `digest` must stay alive until the encoding below.
    info.m_digest.borrowValue(digest);
    return info.takeASN1Object();
}

}  // namespace Halyard
