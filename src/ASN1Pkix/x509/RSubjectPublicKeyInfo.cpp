#include "ASN1Pkix/x509/RSubjectPublicKeyInfo.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RSubjectPublicKeyInfo::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.exactly(2);
    in.field(m_algorithm, "m_algorithm", Tag::Sequence, {.tag = 5, .decode = 4});
    in.field(m_subjectPublicKey, "m_subjectPublicKey", Tag::BitString, {.tag = 8, .decode = 7});
    return in.result();
}

ByteView RSubjectPublicKeyInfo::getSubjectPublicKey() {
    const ByteView bits = bitsOf(m_subjectPublicKey, "m_subjectPublicKey");
    // Cleared unused bits would stand for a key the octets do not hold, and give one key a second encoding.
    if (status() != 0 || m_subjectPublicKey.unusedBits() == 0) return bits;
    failStatus(2, "m_subjectPublicKey", "The subjectPublicKey has unused bits.");
    return {};
}

int RSubjectPublicKeyInfo::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_algorithm, "m_algorithm", 1);
    out.field(m_subjectPublicKey, "m_subjectPublicKey", 2);
    return out.finish();
}

}  // namespace Halyard
