#pragma once

#include "LarkApi/ApiCall.h"

namespace Halyard {

/// A question for the identity-verification service.
struct IvsQuery {
    ByteView cert;
    ByteView requesterCert;
    /// With an identification number the question is whether `cert` is its holder's; without, whether it is valid.
    ByteView idn = {};

    bool isIdentityCheck() const { return !idn.empty(); }
    const char* messageType() const { return isIdentityCheck() ? "B1" : "A1"; }
};

/// One exchange with the service that the file `configPath`, which may be null, or else the deployment names.
/// 0 for an authentic yes; otherwise the status stored.
int askIVS(ApiCall& call, const char* configPath, const IvsQuery& query);

}  // namespace Halyard
