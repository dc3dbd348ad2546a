#pragma once

#include "LarkApi/ApiCall.h"
#include "LarkApi/revocation/IssuedCert.h"

namespace Halyard {

/// Who signs a request; no bytes for an unsigned one.
struct OcspRequester {
    ByteView cert;
    ByteView key;
};

/// Asks the responder at `url`, which may answer for `subject` only as its issuer or as a responder that the issuer
/// certified (RFC 6960, 4.2.2.2). 0 for a good certificate, LARK_ERR_CERT_ON_HOLD, LARK_ERR_CERT_REVOKED,
/// LARK_ERR_CERT_STATUS_UNKNOWN, or why there is no answer. With each of those four, `responderCert` is the certificate
/// of a delegated responder, which the caller has yet to verify; it stays empty when the issuer signed the answer.
int checkRevocationByOCSP(ApiCall call, ByteView url, const IssuedCert& subject, const OcspRequester& requester,
                          ByteString& responderCert);

}  // namespace Halyard
