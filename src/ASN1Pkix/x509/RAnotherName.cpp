#include "ASN1Pkix/x509/RAnotherName.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RAnotherName::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.exactly(2);
    in.field(m_typeId, "m_typeId", Tag::Oid, {.tag = 5, .decode = 4});
    in.field(m_value, "m_value", tagged(0), {.tag = 7, .message = "value component option tag is not 0."});
    // X.690 8.14.2: the EXPLICIT tag holds the value's one element and nothing after it, so that no second value
    // stands behind the one that is read.
    if (in.ok() && ((m_value[0] & ber::kConstructed) == 0 || !ASN1Object::isOneElement(ASN1Object::contentOf(m_value))))
        in.fail(8, "m_value", "The value component does not hold exactly one element.");
    return in.result();
}

}  // namespace Halyard
