#pragma once

#include <cstdarg>
#include <string>

#include "Platform/Types.h"

namespace Halyard {

/// printf into a string of any length. The result is not wiped, so it is no place for secrets.
LARK_PRINTF(1, 2) std::string formatText(const char* pattern, ...);
LARK_PRINTF(1, 0) std::string formatTextV(const char* pattern, va_list arguments);

}  // namespace Halyard
