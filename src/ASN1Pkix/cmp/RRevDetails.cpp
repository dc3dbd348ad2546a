/*
 * Encodes one entry of a revocation request: the certificate details first, then whichever
 * optional fields have their presence bit set.
 */
#include "ASN1Pkix/cmp/RRevDetails.h"

#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RRevDetails::setRevocationReason(u16 flags) {
    enter();
    // High byte first, so that bit 15 becomes named bit 0: flags 0x4000 give the bytes 40 00,
    // which is named bit 1.
    const u8 bits[] = {static_cast<u8>(flags >> 8), static_cast<u8>(flags)};
    if (m_revocationReason.setNamedBits(bits) != 0) return fail(1, "m_revocationReason", m_revocationReason);
    return markPresent(kHasRevocationReason, 0);
}

int RRevDetails::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_certDetails, "m_certDetails", 1);
    out.optional(kHasRevocationReason, m_revocationReason, "m_revocationReason", 2);
    out.optional(kHasBadSinceDate, m_badSinceDate, "m_badSinceDate", 3);
    out.optional(kHasCrlEntryDetails, m_crlEntryDetails, "m_crlEntryDetails", 4);
    return out.finish();
}

}  // namespace Halyard
