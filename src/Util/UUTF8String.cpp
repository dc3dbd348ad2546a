#include "Util/UUTF8String.h"

#include "Util/UUnicode.h"

namespace Halyard {
namespace {

// RFC 3629, 3
constexpr u32 kOneByteEnd = 0x80;
constexpr u32 kTwoByteEnd = 0x800;
constexpr u32 kContinuation = 0x80;
constexpr u32 kTwoByteLead = 0xC0;
constexpr u32 kThreeByteLead = 0xE0;

u8 continuation(u32 bits) {
    return static_cast<u8>(kContinuation | (bits & 0x3F));
}

bool isContinuation(u8 byte) {
    return (byte & 0xC0) == kContinuation;
}

/// The character whose three bytes start `utf8`, or 0.
u32 threeByteCharacterAt(ByteView utf8) {
    if (utf8.size() < 3 || (utf8[0] & 0xF0) != kThreeByteLead) return 0;
    if (!isContinuation(utf8[1]) || !isContinuation(utf8[2])) return 0;
    return (utf8[0] & 0x0F) << 12 | (utf8[1] & 0x3F) << 6 | (utf8[2] & 0x3F);
}

}  // namespace

int UUTF8String::UnicodeToUTF8(ByteView ucs2, ByteString& utf8) {
    if (ucs2.size() % 2 != 0) {
        utf8.clear();
        return UUnicode::kOddLength;
    }
    ByteString converted = ByteString::forOverwrite(ucs2.size() / 2 * 3);
    u8* out = converted.data();
    for (size_t i = 0; i < ucs2.size(); i += 2) {
        const u32 character = ucs2[i] | ucs2[i + 1] << 8;
        if (character < kOneByteEnd) {
            *out++ = static_cast<u8>(character);
            continue;
        }
        if (character < kTwoByteEnd) {
            *out++ = static_cast<u8>(kTwoByteLead | character >> 6);
        } else {
            *out++ = static_cast<u8>(kThreeByteLead | character >> 12);
            *out++ = continuation(character >> 6);
        }
        *out++ = continuation(character);
    }
    converted.setLength(out - converted.data());
    utf8.swap(converted);
    return 0;
}

int UUTF8String::KSCToUTF8(ByteView cp949, ByteString& utf8) {
    const int result = UUnicode::KSC2Unicode(cp949, utf8);
    return result != 0 ? result : UnicodeToUTF8(utf8, utf8);
}

ByteString UUTF8String::UTF8ToUnicode(ByteView utf8) {
    return UTF8ToUnicode(utf8, UUnicode::isSyllable);
}

ByteString UUTF8String::UTF8ToUnicode(ByteView utf8, bool (*covers)(u32 character)) {
    ByteString ucs2 = ByteString::forOverwrite(2 * utf8.size());
    u8* out = ucs2.data();
    while (!utf8.empty()) {
        const u32 wide = threeByteCharacterAt(utf8);
        const bool covered = wide != 0 && covers(wide);
        const u32 character = covered ? wide : utf8[0] < kOneByteEnd ? utf8[0] : '?';
        *out++ = static_cast<u8>(character);
        *out++ = static_cast<u8>(character >> 8);
        utf8 = utf8.from(covered ? 3 : 1);
    }
    ucs2.setLength(out - ucs2.data());
    return ucs2;
}

ByteString UUTF8String::UTF8ToKSC(ByteView utf8) {
    return UUnicode::Unicode2KSC(UTF8ToUnicode(utf8));
}

}  // namespace Halyard
