#pragma once

#include <string>
#include <string_view>

namespace Halyard {

// Character classes of the C locale, whatever locale the host program has chosen.

constexpr bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr bool isAsciiControl(char c) {
    return static_cast<unsigned char>(c) < ' ' || c == '\x7F';
}

constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string asciiLower(std::string_view text);

}  // namespace Halyard
