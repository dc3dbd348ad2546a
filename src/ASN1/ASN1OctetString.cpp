#include "ASN1/ASN1OctetString.h"

#include "Util/Format.h"

namespace Halyard {

ByteString ASN1OctetString::derOf(ByteView content) {
    ASN1OctetString octets;
    octets.borrowValue(content);
    return octets.takeASN1Object();
}

int ASN1OctetString::decode(ByteView der, Copy copy) {
    int step = ASN1Object::decode(der, copy);
    if (step == 0 && m_ucConstructed && extractValue() != 0) step = fail(3, "extractValue", *this);
    if (step != 0) m_bsValue.clear();
    return step;
}

int ASN1OctetString::extractValue() {
    enter();
    ByteView segments = getValue();
    ByteString joined;
    joined.allocate(segments.size());
    while (!segments.empty()) {
        if (segments.front() != ber::identifier(Tag::OctetString)) {
            return fail(1, "Value", formatText(kType.wrongTagMessage, segments.front()));
        }
        const ByteView rest = segments.from(1);
        const std::optional<Length> length = Length::read(rest);
        if (!length || length->indefinite || !length->fits(rest)) return fail(1, "Value", ber::kLengthError);
        joined += rest.sub(length->size, length->content);
        segments = rest.from(length->size + length->content);
    }
    m_bsValue.assign(std::move(joined));

    // From here on the value is primitive, also under an IMPLICIT tag.
    m_ucConstructed = false;
    if (m_ucTaggedType == TagMode::Implicit) m_ucClass &= ber::kClassMask;
    return 0;
}

}  // namespace Halyard
