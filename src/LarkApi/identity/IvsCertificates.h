#pragma once

#include <string>

#include "LarkApi/verify/PathBuilder.h"

namespace Halyard {

enum class IvsCert { Signing, KeyManagement };

/// One of the service's two certificates: from the cache in the work directory, else from the directory entry at `url`,
/// and then cached. Wherever it comes from it has to be within its validity period and, if the handle trusts any root,
/// have a valid path to one.
/// LARK_ERR_IVS_NO_SIGN_CERT, LARK_ERR_IVS_NO_KM_CERT, LARK_ERR_CERT_WRITE, or a status of splitDirectoryURL.
int fetchIVSCerts(ApiCall& call, const std::string& url, IvsCert kind, Caches caches, ByteString& cert);

}  // namespace Halyard
