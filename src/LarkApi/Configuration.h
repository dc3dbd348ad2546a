#pragma once

#include "LarkApi/ApiCall.h"
#include "Util/UProfile.h"

namespace Halyard {

/// The handle's configuration file as it is now. Without one, every look-up fails.
UProfile readConfiguration(const LarkApiContext& ctx);

/// The time-out of a network exchange in seconds: TIME_OUT of section LARK_OPTION when that is positive, else 10.
int getTimeout(const ApiCall& call);

}  // namespace Halyard
