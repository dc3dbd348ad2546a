/*
 * Sorts a recipient entry into its kind by the outer tag.
 */
#include "ASN1Pkix/cms/RRecipientInfo.h"

#include "ASN1/ASN1Object.h"

namespace Halyard {

int RRecipientInfo::decode(ByteView der, Copy) {
    // Reset before parsing, so an error does not leave the previous kind selected.
    m_ucBitMask = 0;
    ASN1Object element;
    if (const int step = decodeMember(element, "asnObj", der, Copy::No, 1)) return step;
    switch (element.m_nOptionTagNo) {
        case kNoTagNumber: return keepChoice(kKeyTransport, der);
        case 1: return keepChoice(kKeyAgreement, der);
        case 2: return keepChoice(kKeyEncryptionKey, der);
        // Other numbers, such as [3], are refused with code 5.
        default: return failUnknownChoice(5);
    }
}

}  // namespace Halyard
