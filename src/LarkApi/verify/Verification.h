#pragma once

#include "LarkApi/ApiCall.h"
#include "lark/verify.h"

// Verification from end to end: the path, the trust in its root, its validation, and revocation. What fails with
// cached CA certificates that may be stale is tried once more with those of the directory.

namespace Halyard {

struct VerifyRequest {
    ByteView cert;
    int certType = LARK_CERT_TYPE_ANY;
    /// The acceptable policies, as LARK_CERT_Verify takes them.
    ByteView policies = {};
    /// Who signs OCSP requests; no bytes for unsigned ones.
    ByteView requesterCert = {};
    ByteView requesterKey = {};
    /// When false the path alone is verified, whatever the handle's settings. A certificate of
    /// LARK_CERT_TYPE_OCSP_RESPONDER is, where OCSP is selected, checked against its own CRL in place of OCSP, unless
    /// it carries id-pkix-ocsp-nocheck (RFC 6960, 4.2.2.2.1).
    bool checkRevocation = true;
};

/// Verifies a certificate by the handle's settings, the OCSP responder that spoke for it included. The statuses are
/// those of LARK_CERT_Verify.
int verifyCertificateChain(ApiCall call, const VerifyRequest& request);

/// Verifies the delegated responder that signed an OCSP answer, in a section of the EXAM log of its own. The answer
/// echoed our nonce, so it was made now: its signer is judged by the clock, whatever the time of the verification.
int verifyAnswerSigner(ApiCall call, ByteView responder);

/// Finds and verifies the certificate of an indirect CRL's issuer, in a section of the EXAM log of its own and with
/// bare messages. Its revocation check may lead to another such issuer: one that is under way already, or a fifth,
/// gives LARK_ERR_BAD_CRL. `issuerName` is the DER of the name that `issuerDn` prints.
int verifyCrlIssuer(ApiCall call, ByteView issuerDn, ByteView issuerName, ByteString& issuerCert);

}  // namespace Halyard
