/*
 * Picks between two certificate forms, by the outer tag when reading and by m_ucBitMask when
 * writing.
 */
#include "ASN1Pkix/cms/RExtendedCertificateOrCertificate.h"

#include "ASN1/ASN1Object.h"

namespace Halyard {

int RExtendedCertificateOrCertificate::decode(ByteView der, Copy) {
    ASN1Object element;
    // A first parse without copying, just to see the tag; the chosen member then decodes the whole
    // of der again.
    if (const int step = decodeMember(element, "asnObj", der, Copy::No, 1)) return step;
    if (element.m_nOptionTagNo == 0) {
        return choose(kExtendedCertificate,
                      decodeMember(m_extendedCertificate, "m_extendedCertificate", der, Copy::Yes, 2));
    }
    // Every tag number but 0 ends here, and the certificate's own decoder accepts or refuses the
    // element.
    return choose(kCertificate, decodeMember(m_certificate, "m_certificate", der, Copy::Yes, 3));
}

int RExtendedCertificateOrCertificate::encode(DerBuilder& der) {
    switch (m_ucBitMask) {
        case kCertificate: return encodeMember(m_certificate, "m_certificate", der, 1);
        case kExtendedCertificate: return encodeMember(m_extendedCertificate, "m_extendedCertificate", der, 2);
        default: return fail(3, "m_ucBitMask", "Any component does not choosen");
    }
}

}  // namespace Halyard
