/*
 * Sets or recognises the way a recipient is named.
 */
#include "ASN1Pkix/cms/RRecipientIdentifier.h"

#include "ASN1/ASN1OctetString.h"

namespace Halyard {

void RRecipientIdentifier::setSubjectKeyIdentifier(ByteView keyIdentifier) {
    ASN1OctetString octets;
    octets.borrowValue(keyIdentifier);
    // The tag must be on before setChoice: a three-byte identifier then starts 80 03, not 04 03.
    octets.setImplicitTag(0);
    setChoice(kSubjectKeyIdentifier, octets);
}

int RRecipientIdentifier::decode(ByteView der, Copy) {
    // Cleared first, so a failed decode does not leave an earlier choice standing.
    m_ucBitMask = 0;
    ASN1Object element;
    if (const int step = decodeMember(element, "asnObj", der, Copy::No, 1)) return step;
    switch (element.m_nOptionTagNo) {
        // The tag alone decides here; the whole element is kept.
        case kNoTagNumber: return keepChoice(kIssuerAndSerialNumber, der);
        case 0: return keepChoice(kSubjectKeyIdentifier, der);
        default: return failUnknownChoice(3);
    }
}

}  // namespace Halyard
