/*
 * Writes the identification number and random number that are hashed into a VID.
 */
#include "ASN1Pkix/vid/RHashContent.h"

#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RHashContent::setIdn(ByteView idn) {
    enter();
    // Any failure of the string type is reported as 1.
    return m_idn.setValue(idn) != 0 ? fail(1, "m_idn", m_idn) : 0;
}

int RHashContent::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_idn, "m_idn", 1);
    out.field(m_randomNum, "m_randomNum", 2);
    return out.finish();
}

}  // namespace Halyard
