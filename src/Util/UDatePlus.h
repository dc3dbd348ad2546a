#pragma once

#include <string>
#include <string_view>

#include "Platform/Types.h"

namespace Halyard {

/// Patterns take %Y, %m, %d, %H, %M and %S with the meaning that strftime gives them; all else stands for itself.
constexpr std::string_view kDateTimePattern = "%Y-%m-%d %H:%M:%S";

/// A time value as text; empty outside the years 0 to 9999. Local time stops at the ends of that range, so the year
/// always has four digits.
std::string utcTimeText(i64 time, std::string_view pattern = kDateTimePattern);
std::string localTimeText(i64 time, std::string_view pattern = kDateTimePattern);

}  // namespace Halyard
