#include "Util/Format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace Halyard {

std::string formatText(const char* pattern, ...) {
    va_list arguments;
    va_start(arguments, pattern);
    std::string text = formatTextV(pattern, arguments);
    va_end(arguments);
    return text;
}

std::string formatTextV(const char* pattern, va_list arguments) {
    char shortText[256];
    va_list firstPass;
    va_copy(firstPass, arguments);
    const int length = std::vsnprintf(shortText, sizeof shortText, pattern, firstPass);
    va_end(firstPass);
    if (length < 0) return {};

    const auto size = static_cast<size_t>(length);
    if (size < sizeof shortText) return {shortText, size};
    std::string text(size, '\0');
    std::vsnprintf(text.data(), size + 1, pattern, arguments);
    return text;
}

std::optional<int> leadingInt(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    int value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) return std::nullopt;
    return value;
}

}  // namespace Halyard
