#pragma once

#include <algorithm>
#include <limits>

#include "LarkApi/ApiCall.h"

namespace Halyard {

/// Seconds since 1970 as an unsigned export hands them out: a time before 1970 as 0, and one past 2106 as the last.
inline unsigned clampedTime(i64 time) {
    return static_cast<unsigned>(std::clamp<i64>(time, 0, std::numeric_limits<u32>::max()));
}

/// The seconds since 1970 of a caller's YYYYMMDDhhmmss: UTC when a Z of either case follows, else local time. A field
/// outside its range rolls over. LARK_ERR_BAD_TIME for another form, and for a time outside 1970 to January 2038.
int parseTimeText(ApiCall& call, ByteView text, i64& time);

}  // namespace Halyard
