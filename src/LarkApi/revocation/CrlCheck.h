#pragma once

#include <string>

#include "LarkApi/directory/CrlRetrieval.h"
#include "LarkApi/revocation/IssuedCert.h"

namespace Halyard {

/// What a CRL says of a certificate that it lists.
struct Revocation {
    std::string date;  ///< local time
    int reasonCode = 0;
};

/// Fetches the list named by the value of the certificate's cRLDistributionPoints, and looks the certificate up. 0,
/// with the last error cleared, when it is not listed; LARK_ERR_CERT_ON_HOLD or LARK_ERR_CERT_REVOKED, with
/// `revocation` filled; or why there is no answer. Messages are stored bare.
int checkRevocationByCRL(ApiCall call, ListKind kind, ByteView distributionPoints, const IssuedCert& subject,
                         Revocation* revocation = nullptr);

/// The name of a CRLReason as messages spell it; empty for certificateHold and for a code that has none.
const char* reasonNameOf(int reasonCode);

}  // namespace Halyard
