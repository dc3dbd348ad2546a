#include "Util/Text.h"

namespace Halyard {

std::string asciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = asciiLower(c);
    return lower;
}

namespace {

constexpr unsigned char kUtf8C1Lead = 0xC2;
constexpr unsigned char kC1First = 0x80;
constexpr unsigned char kC1Last = 0x9F;

/// The length of the control character at `at`, 0 where there is none.
size_t controlAt(std::string_view text, size_t at, TextForm form) {
    if (isAsciiControl(text[at])) return 1;
    if (form != TextForm::Utf8 || at + 1 >= text.size() || static_cast<unsigned char>(text[at]) != kUtf8C1Lead)
        return 0;
    const auto next = static_cast<unsigned char>(text[at + 1]);
    return next >= kC1First && next <= kC1Last ? 2 : 0;
}

}  // namespace

std::string escapeControls(std::string_view text, TextForm form) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string escaped;
    size_t copied = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const size_t length = controlAt(text, at, form);
        if (length == 0) continue;
        if (escaped.empty()) escaped.reserve(text.size() + 16);
        escaped.append(text.substr(copied, at - copied));
        const auto code = static_cast<unsigned char>(text[at + length - 1]);
        switch (length == 1 ? text[at] : '\0') {
            case '\n': escaped += "\\n"; break;
            case '\r': escaped += "\\r"; break;
            case '\t': escaped += "\\t"; break;
            default:
                escaped += length == 1 ? "\\x" : "\\u00";
                escaped += kDigits[code >> 4];
                escaped += kDigits[code & 0x0F];
        }
        at += length - 1;
        copied = at + 1;
    }
    if (copied == 0) return std::string(text);
    escaped.append(text.substr(copied));
    return escaped;
}

}  // namespace Halyard
