#include "ASN1/ASN1UTF8String.h"

#include "Util/UUTF8String.h"
#include "Util/UUnicode.h"

namespace Halyard {
namespace {

bool isHangulOrKana(u32 character) {
    const bool kana = character >= 0x3041 && character <= 0x30FF;
    const bool jamo = character >= 0x3131 && character <= 0x318F;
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
