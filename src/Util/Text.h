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

/// How a text is encoded, which decides what counts as a control character in it.
enum class TextForm : bool {
    Cp949,  ///< C0 and DEL: 0x80 to 0x9F are lead bytes of two-byte characters here, and no trail byte is a control
    Utf8,   ///< C0 and DEL, the C1 characters U+0080 to U+009F, and a byte of 0x80 to 0x9F in no character: the form
            ///< of every text that is not CP949 (URLs, HTTP fields, IA5 and UTF-8 values)
};

/// The text with every control character written out, so that text from outside cannot start a line or steer a
/// terminal in a log or a message: "\n", "\r" and "\t", "\x1b" and the like for the other C0 codes and DEL, and
/// "\u0085" and the like for C1. A backslash stays as it is, so that an escaped text comes back unchanged.
std::string escapeControls(std::string_view text, TextForm form = TextForm::Cp949);

}  // namespace Halyard
