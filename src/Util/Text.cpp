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

constexpr unsigned char kContinuationLast = 0xBF;

/// How many continuation bytes a UTF-8 lead byte announces; 0 for a byte that leads nothing.
int continuationsAfter(unsigned char lead) {
    if (lead >= kUtf8C1Lead && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    return lead >= 0xF0 && lead <= 0xF4 ? 3 : 0;
}

/// The octets that may follow a lead byte as its first continuation (RFC 3629, 4): after 0xE0, 0xED, 0xF0 and 0xF4 a
/// narrower range than 0x80 to 0xBF, so that no overlong form, surrogate or code point past U+10FFFF is taken.
struct ContinuationRange {
    unsigned char first = kC1First;
    unsigned char last = kContinuationLast;
};

ContinuationRange firstContinuationAfter(unsigned char lead) {
    switch (lead) {
        case 0xE0: return {0xA0, kContinuationLast};
        case 0xED: return {kC1First, kC1Last};
        case 0xF0: return {0x90, kContinuationLast};
        case 0xF4: return {kC1First, 0x8F};
        default: return {};
    }
}

/// The length of the control character at `at`, 0 where there is none. In UTF-8, `pending` counts the continuation
/// bytes still due to the character before, and `range` holds the octets that the next one may be: a byte of 0x80 to
/// 0x9F that continues no character as well-formed UTF-8 would is a C1 control on its own, as a terminal takes it.
size_t controlAt(std::string_view text, size_t at, TextForm form, int& pending, ContinuationRange& range) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (isAsciiControl(text[at])) {
        pending = 0;
        return 1;
    }
    if (form != TextForm::Utf8) return 0;
    if (pending > 0 && byte >= range.first && byte <= range.last) {
        --pending;
        range = {};
        return 0;
    }
    pending = 0;
    if (byte == kUtf8C1Lead && at + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text[at + 1]);
        if (next >= kC1First && next <= kC1Last) return 2;
    }
    if (byte >= kC1First && byte <= kC1Last) return 1;
    pending = continuationsAfter(byte);
    range = firstContinuationAfter(byte);
    return 0;
}

}  // namespace

std::string escapeControls(std::string_view text, TextForm form) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string escaped;
    size_t copied = 0;
    int pending = 0;
    ContinuationRange range;
    for (size_t at = 0; at < text.size(); ++at) {
        const size_t length = controlAt(text, at, form, pending, range);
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
