#include "ASN1/ASN1Value.h"

#include "ASN1/ASN1Object.h"

namespace Halyard {

int ASN1Value::fromWholeASN1Object(ByteView der, Copy copy) {
    enter("fromASN1Object");
    if (const int step = decode(der, copy)) return step;
    if (!ASN1Object::isOneElement(der)) return fail(kOctetsAfterElement, "der", "Octets follow the element.");
    return 0;
}

const ByteString& ASN1Value::toASN1Object() {
    m_bsEncoded = takeASN1Object();
    return m_bsEncoded;
}

ByteString ASN1Value::takeASN1Object() {
    DerBuilder der;
    return encodeInto(der) == 0 ? der.finish() : ByteString();
}

void ASN1Value::wrapContent(DerBuilder& der, DerBuilder::Mark start, Tag type, bool constructed) const {
    const u8 typeForm = ber::isAlwaysConstructed(type) ? ber::kConstructed : 0;
    if (m_ucTaggedType == TagMode::Implicit) {
        // With a high tag number the class octet is written as the owner set it, without the type's constructed bit.
        const u8 form = m_nOptionTagNo < ber::kTagNumberMask ? typeForm : 0;
        der.wrap(start, m_ucClass | form, static_cast<u32>(m_nOptionTagNo));
        return;
    }
    der.wrap(start, constructed ? ber::kConstructed : typeForm, static_cast<u32>(type));
    if (m_ucTaggedType == TagMode::Explicit) der.wrap(start, m_ucClass, static_cast<u32>(m_nOptionTagNo));
}

}  // namespace Halyard
