#pragma once

#include <map>
#include <string>
#include <vector>

#include "LarkApi/verify/KeptPaths.h"
#include "Platform/Clock.h"
#include "Util/ByteString.h"
#include "lark/verify.h"

namespace Halyard {

/// What a handle trusts, how it verifies, and what earlier verifications left: `*call.ctx.pVerify`.
struct VerifyState {
    bool hasTrustedRoots() const { return !pTrustedCerts.empty(); }
    bool isStrict() const { return (nRange & LARK_RANGE_STRICT) != 0; }
    /// The time at which lists and answers must be valid.
    i64 verificationTime() const { return tVerifyTime != 0 ? tVerifyTime : platform::now(); }

    std::vector<ByteString> pTrustedCerts;  ///< in the order given
    /// Whether a root was ever offered, though perhaps none was accepted.
    bool isTrustedListStarted = false;
    /// The caller's CA certificates, unchecked; empty when there are none.
    ByteString pCaPubs;
    int nRange = LARK_RANGE_FULL;
    int nCertCheck = LARK_CHECK_ARL | LARK_CHECK_CRL | LARK_CHECK_OCSP;
    i64 tVerifyTime = 0;  ///< 0 for the current time

    /// The root of the last path validated; empty before that.
    ByteString pRootCert;
    /// Paths that a call found good, for the next calls to try first.
    KeptPaths fetchedObjects;
    /// The highest sequenceNumber of a trust list that verified, by a digest of the signer's
    /// SubjectPublicKeyInfo and the list identifier.
    std::map<std::string, ByteString> trustListSequences;
    /// The issuers of indirect CRLs whose verification is under way, outermost first.
    std::vector<std::string> crlIssuersInProgress;
    /// The DER of each of those names, from which a directory is asked for its bearer's certificate.
    std::vector<ByteString> crlIssuerNamesInProgress;
};

}  // namespace Halyard
