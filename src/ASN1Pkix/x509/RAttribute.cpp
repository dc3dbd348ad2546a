/*
 * Reads and writes an attribute as two components, the type OID and then its set of values, in the
 * same order both ways.
 */
#include "ASN1Pkix/x509/RAttribute.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RAttribute::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.exactly(2);
    in.field(m_attrType, "m_attrType", Tag::Oid,
             {.tag = 5, .decode = 4, .message = "First component is not ASN1_TAG_OID."});
    // Unlike the type above, the values are given no expected tag here.
    in.field(m_attrValues, "m_attrValues", {.decode = 7});
    return in.result();
}

int RAttribute::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_attrType, "m_attrType", 1);
    out.field(m_attrValues, "m_attrValues", 2);
    return out.finish();
}

}  // namespace Halyard
