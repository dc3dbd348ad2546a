#pragma once

#include <cstdarg>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Types.h"

namespace Halyard {

/// printf into a string of any length. The result is not wiped, so it is no place for secrets.
LARK_PRINTF(1, 2) std::string formatText(const char* pattern, ...);
LARK_PRINTF(1, 0) std::string formatTextV(const char* pattern, va_list arguments);

/// The decimal number at the start of a text, after white space and a sign; none without a digit or beyond an int.
std::optional<int> leadingInt(std::string_view text);

}  // namespace Halyard
