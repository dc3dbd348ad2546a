/*
 * Sorts a certificate entry by its leading tag and keeps the element encoded; on writing, the tag
 * byte is set again to match the choice.
 */
#include "ASN1Pkix/cms/RCertificateChoices.h"

#include "ASN1/ASN1Object.h"

namespace Halyard {

int RCertificateChoices::decode(ByteView der, Copy) {
    ASN1Object element;
    if (const int step = decodeMember(element, "asnObj", der, Copy::No, 1)) return step;
    switch (element.m_nOptionTagNo) {
        // An element without a tag number counts as a plain certificate; its contents are not
        // examined here.
        case kNoTagNumber: return keepChoice(kCertificate, der);
        case 0: return keepChoice(kExtendedCertificate, der);
        case 1: return keepChoice(kV1AttrCert, der);
        default: return fail(2, "asnObj", "Unknown component type.");
    }
}

int RCertificateChoices::encode(DerBuilder& der) {
    if (m_ucBitMask == 0) return fail(1, "m_ucBitMask", "Any certificate does not setting.");
    // Implicit tagging replaces just the first byte, so an element stored with the SEQUENCE tag 30
    // leaves as A0 or A1 with its length and contents unchanged.
    if (m_ucBitMask != kCertificate && !m_choice.empty()) {
        m_choice[0] = ber::constructedContext(m_ucBitMask == kExtendedCertificate ? 0 : 1);
    }
    return EncodedChoice::encode(der);
}

}  // namespace Halyard
