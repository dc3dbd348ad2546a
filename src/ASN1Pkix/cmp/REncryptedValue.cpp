#include "ASN1Pkix/cmp/REncryptedValue.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

void REncryptedValue::setEncSymmKey(ByteView wrappedKey) {
    m_encSymmKey.setBitString(wrappedKey);
    m_encSymmKey.setExplicitTag(2);
    m_ucBitMask |= kHasEncSymmKey;
}

int REncryptedValue::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(1);
    in.optional(kHasIntendedAlg, m_intendedAlg, "m_intendedAlg", tagged(0), {.decode = 4});
    in.optional(kHasSymmAlg, m_symmAlg, "m_symmAlg", tagged(1), {.decode = 6});
    in.optional(kHasEncSymmKey, m_encSymmKey, "m_encSymmKey", tagged(2), {.decode = 8});
    in.optional(kHasKeyAlg, m_keyAlg, "m_keyAlg", tagged(3), {.decode = 10});
    in.optional(kHasValueHint, m_valueHint, "m_valueHint", tagged(4), {.decode = 12});
    in.field(m_encValue, "m_encValue", Tag::BitString, {.tag = 15, .decode = 14});
    return in.result();
}

int REncryptedValue::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.optional(kHasIntendedAlg, m_intendedAlg, "m_intendedAlg", 1);
    out.optional(kHasSymmAlg, m_symmAlg, "m_symmAlg", 2);
    out.optional(kHasEncSymmKey, m_encSymmKey, "m_encSymmKey", 3);
    out.optional(kHasKeyAlg, m_keyAlg, "m_keyAlg", 4);
    out.optional(kHasValueHint, m_valueHint, "m_valueHint", 5);
    out.field(m_encValue, "m_encValue", 6);
    return out.finish();
}

}  // namespace Halyard
