#include "Util/Base64.h"

#include <algorithm>
#include <array>

#include "Platform/SecureMemory.h"

namespace Halyard {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr u8 kPad = '=';
constexpr u8 kInvalid = 0x80;

constexpr auto kDigitValues = [] {
    std::array<u8, 256> values{};
    values.fill(kInvalid);
    for (size_t i = 0; i < kAlphabet.size(); ++i) values[static_cast<u8>(kAlphabet[i])] = static_cast<u8>(i);
    return values;
}();

inline void encodeGroup(const u8* bytes, u8* digits) {
    const u32 group = bytes[0] << 16 | bytes[1] << 8 | bytes[2];
    digits[0] = kAlphabet[group >> 18];
    digits[1] = kAlphabet[group >> 12 & 0x3F];
    digits[2] = kAlphabet[group >> 6 & 0x3F];
    digits[3] = kAlphabet[group & 0x3F];
}

/// The result has the bit kInvalid when a character is no digit.
inline u32 decodeGroup(const u8* digits, u8* bytes) {
    const u32 a = kDigitValues[digits[0]];
    const u32 b = kDigitValues[digits[1]];
    const u32 c = kDigitValues[digits[2]];
    const u32 d = kDigitValues[digits[3]];
    const u32 group = a << 18 | b << 12 | c << 6 | d;
    bytes[0] = static_cast<u8>(group >> 16);
    bytes[1] = static_cast<u8>(group >> 8);
    bytes[2] = static_cast<u8>(group);
    return a | b | c | d;
}

}  // namespace

ByteString base64Encode(ByteView bytes) {
    const size_t groups = bytes.size() / 3;
    const ByteView tail = bytes.from(groups * 3);
    ByteString text = ByteString::forOverwrite((bytes.size() + 2) / 3 * 4);
    u8* digits = text.data();
    for (size_t i = 0; i < groups; ++i, digits += 4) encodeGroup(bytes.data() + i * 3, digits);
    if (!tail.empty()) {
        u8 last[3] = {tail[0], tail.size() > 1 ? tail[1] : u8{0}, 0};
        encodeGroup(last, digits);
        std::fill(digits + tail.size() + 1, digits + 4, kPad);
        wipe(last);
    }
    return text;
}

int base64Decode(ByteView text, ByteString& out) {
    if (text.size() % 4 != 0) return 1;
    const size_t padding = text.last(2) == "==" ? 2 : text.last(1) == "=" ? 1 : 0;
    const ByteView digits = text.first(text.size() - padding);
    const size_t groups = digits.size() / 4;

    ByteString decoded = ByteString::forOverwrite(text.size() / 4 * 3);
    u8* bytes = decoded.data();
    u32 seen = 0;
    for (size_t i = 0; i < groups; ++i, bytes += 3) seen |= decodeGroup(digits.data() + i * 4, bytes);
    if (padding > 0) {
        const ByteView tail = digits.from(groups * 4);
        u8 last[4] = {tail[0], tail[1], padding == 1 ? tail[2] : u8{'A'}, 'A'};
        seen |= decodeGroup(last, bytes);
        wipe(last);
        decoded.setLength(static_cast<i64>(decoded.size() - padding));
    }
    if ((seen & kInvalid) != 0) return 1;
    out.swap(decoded);
    return 0;
}

}  // namespace Halyard
