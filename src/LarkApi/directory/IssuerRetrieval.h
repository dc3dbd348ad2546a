#pragma once

#include "LarkApi/ApiCall.h"

namespace Halyard {

/// Climbs through the directories from a certificate to a self-signed root, and gives what it fetched as a SEQUENCE OF
/// Certificate, root first. For kCertTypeCrlIssuer `cert` is the text of a name, and the list ends with its bearer.
int fetchIssuerCert(ApiCall call, int certType, ByteView cert, ByteString& caList);

}  // namespace Halyard
