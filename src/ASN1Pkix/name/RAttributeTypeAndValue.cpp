/*
 * Reads and writes one attribute of a name, a SEQUENCE of exactly two members, decoding the type
 * but carrying the value as raw bytes.
 */
#include "ASN1Pkix/name/RAttributeTypeAndValue.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RAttributeTypeAndValue::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.exactly(2);
    in.field(m_type, "m_type", Tag::Oid, {.tag = 5, .decode = 4, .message = "First component is not ASN1_TAG_OID."});
    // No tag is demanded, as the value may be of any type.
    in.field(m_value, "m_value", {.fetch = 6});
    return in.result();
}

int RAttributeTypeAndValue::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_type, "m_type", 1);
    // m_value already includes its own tag and length, so nothing is wrapped around it.
    out.raw(m_value);
    return out.finish();
}

}  // namespace Halyard
