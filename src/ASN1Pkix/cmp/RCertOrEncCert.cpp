#include "ASN1Pkix/cmp/RCertOrEncCert.h"

namespace Halyard {

ByteView RCertOrEncCert::getCertificate() {
    enter();
    m_nStatus = m_ucBitMask == kCertificate ? 0 : fail(1, "m_ucBitMask", "The certificate is not chosen.");
    return m_nStatus == 0 ? m_received.view() : ByteView();
}

int RCertOrEncCert::decode(ByteView der, Copy copy) {
    ASN1Object element;
    if (const int step = decodeMember(element, "asnObj", der, Copy::No, 1)) return step;
    if (element.m_ucTaggedType != TagMode::Explicit) return fail(2, "asnObj", "The component tag is not EXPLICIT");
    m_ucBitMask = element.m_nOptionTagNo;
    switch (m_ucBitMask) {
        case kCertificate: return decodeCertificate(der, copy);
        case kEncryptedCert: return decodeMember(m_encryptedCert, "m_encryptedCert", der, copy, 4);
        default: return fail(5, "m_ucBitMask", "Unknown TAG type.");
    }
}

int RCertOrEncCert::decodeCertificate(ByteView der, Copy copy) {
    // Splitting the wrapper tells where the certificate ends.
    ASN1Sequence wrapper;
    wrapper.m_ucImplicit = true;
    if (const int step = decodeMember(wrapper, "m_certificate", der, Copy::No, 3)) return step;
    // [0] EXPLICIT CMPCertificate holds the certificate alone (X.690, 8.14.2).
    if (wrapper.count() != 1) return fail(3, "m_certificate", "The EXPLICIT tag does not hold exactly one element.");
    m_received.assign(wrapper[0], copy);
    return decodeMember(m_certificate, "m_certificate", der, copy, 3);
}

}  // namespace Halyard
