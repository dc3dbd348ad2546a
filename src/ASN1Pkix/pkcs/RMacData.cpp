/*
 * Reads and writes the MacData of a PKCS #12 file, with the kHasIterations bit telling in both
 * directions whether the iteration count is there.
 */
#include "ASN1Pkix/pkcs/RMacData.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

void RMacData::setIterations(int count) {
    m_iterations.setValue(count);
    // Without the bit, encode would leave the count out and a reader would take it as 1.
    m_ucBitMask |= kHasIterations;
}

int RMacData::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(2, {.what = "nCount"});
    in.field(m_mac, "m_mac", Tag::Sequence, {.tag = 5, .decode = 4});
    in.field(m_macSalt, "m_macSalt", Tag::OctetString, {.tag = 8, .decode = 7});
    in.optional(kHasIterations, m_iterations, "m_iterations", Tag::Integer, {.decode = 10});
    return in.result();
}

int RMacData::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_mac, "m_mac", 1);
    out.field(m_macSalt, "m_macSalt", 2);
    out.optional(kHasIterations, m_iterations, "m_iterations", 3);
    return out.finish();
}

}  // namespace Halyard
