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
    const std::optional<std::vector<ByteView>> segments = segmentsOf(getValue(), ber::identifier(Tag::OctetString));
    if (!segments) return fail(1, "Value", formatText(kType.wrongTagMessage, getValue().empty() ? 0 : getValue()[0]));
    ByteString joined;
    joined.allocate(getValue().size());
    for (const ByteView segment : *segments) joined += segment;
    takeJoined(std::move(joined));
    return 0;
}

}  // namespace Halyard
