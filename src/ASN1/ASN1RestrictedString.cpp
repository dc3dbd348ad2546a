#include "ASN1/ASN1RestrictedString.h"

#include "Util/Format.h"
#include "Util/Text.h"

namespace Halyard {

bool ASN1RestrictedString::Alphabet::contains(u8 octet) const {
    const auto c = static_cast<char>(octet);
    return isAsciiLetter(c) || isAsciiDigit(c) || punctuation.find(c) != std::string_view::npos;
}

int ASN1RestrictedString::setValue(ByteView text) {
    enter();
    for (const u8 octet : text) {
        if (!m_alphabet->contains(octet)) return fail(1, "data", formatText(m_alphabet->refusal, octet));
    }
    return ASN1Object::setValue(text);
}

}  // namespace Halyard
