/*
 * Reads and writes a validity period as exactly two times, notBefore first.
 */
#include "ASN1Pkix/x509/RValidity.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RValidity::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.exactly(2);
    // No tag is named, as a Time has two: RTime::decode tells them apart and fails on others.
    in.field(m_notBefore, "m_notBefore", {.decode = 4});
    in.field(m_notAfter, "m_notAfter", {.decode = 6});
    return in.result();
}

int RValidity::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_notBefore, "m_notBefore", 1);
    out.field(m_notAfter, "m_notAfter", 2);
    return out.finish();
}

}  // namespace Halyard
