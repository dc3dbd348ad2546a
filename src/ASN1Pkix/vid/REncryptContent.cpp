/*
 * Writes the plaintext that is encrypted into an EncryptedVID: the VID, then its random number.
 */
#include "ASN1Pkix/vid/REncryptContent.h"

#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int REncryptContent::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_vid, "m_vid", 1);
    out.field(m_randomNum, "m_randomNum", 2);
    return out.finish();
}

}  // namespace Halyard
