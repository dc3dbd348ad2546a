#include "ASN1Pkix/cmp/RPKMACValue.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RPKMACValue::decode(ByteView der, Copy) {
    SequenceReader in(*this, der, Copy::Yes);
    in.exactly(2);
    in.field(m_algId, "m_algId", Tag::Sequence, {.tag = 5, .decode = 4});
    in.field(m_value, "m_value", Tag::BitString, {.tag = 7, .decode = 7, .what = "m_value"});
    return in.result();
}

int RPKMACValue::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_algId, "m_algId", 1);
    out.field(m_value, "m_value", 2);
    return out.finish();
}

}  // namespace Halyard
