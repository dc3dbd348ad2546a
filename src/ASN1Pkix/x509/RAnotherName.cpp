#include "ASN1Pkix/x509/RAnotherName.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RAnotherName::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.exactly(2);
    in.field(m_typeId, "m_typeId", Tag::Oid, {.tag = 5, .decode = 4});
    in.field(m_value, "m_value", tagged(0), {.tag = 7, .message = "value component option tag is not 0."});
    return in.result();
}

}  // namespace Halyard
