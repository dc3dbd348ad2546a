#pragma once

#include "LarkApi/identity/IvsExchange.h"

namespace Halyard {

/// Proves that `response` answers the query that was sent with `nonce`, and that the service whose certificates lie at
/// `certUrl` signed it; then gives its verdict as a status.
int parseIVSResponse(ApiCall& call, const IvsQuery& query, ByteView nonce, const std::string& certUrl,
                     ByteView response);

}  // namespace Halyard
