#pragma once

#include "LarkApi/ApiCall.h"

namespace Halyard {

/// The seconds since 1970 of a caller's YYYYMMDDhhmmss: UTC when a Z of either case follows, else local time. A field
/// outside its range rolls over. LARK_ERR_BAD_TIME for another form, and for a time outside 1970 to January 2038.
int parseTimeText(ApiCall& call, ByteView text, i64& time);

}  // namespace Halyard
