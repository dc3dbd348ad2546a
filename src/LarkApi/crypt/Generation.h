#pragma once

#include "LarkApi/ApiCall.h"

namespace Halyard {

/// Reports its own failure: LARK_ERR_RANDOM.
int drawRandom(ApiCall& call, size_t length, ByteString& random);

}  // namespace Halyard
