#include "Util/Text.h"

#include <algorithm>
#include <climits>

#include "Platform/Types.h"

namespace Halyard {

std::string asciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = asciiLower(c);
    return lower;
}

int leadingInteger(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);

    const i64 limit = negative ? -i64{INT_MIN} : INT_MAX;
    i64 magnitude = 0;
    for (const char c : text) {
        if (!isAsciiDigit(c)) break;
        magnitude = std::min(magnitude * 10 + (c - '0'), limit);
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

}  // namespace Halyard
