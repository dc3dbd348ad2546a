#pragma once

#include <string>

#include "LarkApi/ApiCall.h"

namespace Halyard {

/// The URL of the entry that holds a root's trust lists: from the configuration file, with the deployment's defaults
/// for what that leaves out.
int resolveTrustListAddress(ApiCall call, ByteView rootDn, std::string& url);

}  // namespace Halyard
