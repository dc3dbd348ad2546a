#pragma once

#include "LarkApi/ApiCall.h"
#include "LarkApi/revocation/IssuedCert.h"

namespace Halyard {

/// The list of end entities, or of CA certificates.
enum class ListKind : bool { Crl, Arl };

/// Fetches the list named by the value of the certificate's cRLDistributionPoints, and looks the certificate up. 0,
/// with the last error cleared, when it is not listed; LARK_ERR_CERT_ON_HOLD, LARK_ERR_CERT_REVOKED, or why there is no
/// answer. Messages are stored bare.
int checkRevocationByCRL(ApiCall call, ListKind kind, ByteView distributionPoints, const IssuedCert& subject);

}  // namespace Halyard
