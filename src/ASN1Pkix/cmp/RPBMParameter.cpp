#include "ASN1Pkix/cmp/RPBMParameter.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RPBMParameter::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.exactly(4);
    in.field(m_salt, "m_salt", Tag::OctetString,
             {.tag = 5, .decode = 4, .message = "salt component is not ASN1_TAG_OCTECSTRING."});
    in.field(m_owf, "m_owf", Tag::Sequence, {.tag = 8, .decode = 7});
    in.field(m_iterationCount, "m_iterationCount", Tag::Integer, {.tag = 11, .decode = 10});
    in.field(m_mac, "m_mac", Tag::Sequence, {.tag = 14, .decode = 13});
    return in.result();
}

int RPBMParameter::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_salt, "m_salt", 1);
    out.field(m_owf, "m_owf", 2);
    out.field(m_iterationCount, "m_iterationCount", 3);
    out.field(m_mac, "m_mac", 4);
    return out.finish();
}

}  // namespace Halyard
