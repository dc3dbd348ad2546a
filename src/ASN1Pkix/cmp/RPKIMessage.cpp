#include "ASN1Pkix/cmp/RPKIMessage.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

void RPKIMessage::setProtection(ByteView bits) {
    m_protection.setBitString(bits);
    m_protection.setExplicitTag(0);
    m_ucBitMask |= kHasProtection;
}

int RPKIMessage::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(2);
    in.field(m_header, "m_header", Tag::Sequence, {.tag = 5, .decode = 4});
    in.field(m_body, "m_body", {.decode = 7});
    in.optional(kHasProtection, m_protection, "m_protection", tagged(0), {.decode = 9});
    in.optional(kHasExtraCerts, m_extraCerts, "m_extraCerts", tagged(1), {.decode = 11});
    return in.result();
}

int RPKIMessage::encode(DerBuilder& der) {
    m_extraCerts.setExplicitTag(1);
    SequenceWriter out(*this, der);
    out.field(m_header, "m_header", 1);
    out.field(m_body, "m_body", 2);
    out.optional(kHasProtection, m_protection, "m_protection", 3);
    out.optional(kHasExtraCerts, m_extraCerts, "m_extraCerts", 4);
    return out.finish();
}

}  // namespace Halyard
