#include "ASN1/ASN1UTF8String.h"

#include "Util/UUTF8String.h"
#include "Util/UUnicode.h"

namespace Halyard {
namespace {

// The Unicode blocks of Hiragana with Katakana and of Hangul Compatibility Jamo, which KS X 1001 mostly covers.
constexpr u32 kFirstKana = 0x3041;
constexpr u32 kLastKana = 0x30FF;
constexpr u32 kFirstJamo = 0x3131;
constexpr u32 kLastJamo = 0x318F;

bool isHangulOrKana(u32 character) {
    const bool kana = character >= kFirstKana && character <= kLastKana;
    const bool jamo = character >= kFirstJamo && character <= kLastJamo;
    return UUnicode::isSyllable(character) || jamo || kana;
}

}  // namespace

int ASN1UTF8String::setUnicode(ByteView ucs2) {
    ByteString utf8;
    const int result = UUTF8String::UnicodeToUTF8(ucs2, utf8);
    adoptValue(std::move(utf8));
    return result;
}

const ByteString& ASN1UTF8String::getUnicode() {
    m_bsEncoded = UUTF8String::UTF8ToUnicode(getValue(), isHangulOrKana);
    return m_bsEncoded;
}

}  // namespace Halyard
