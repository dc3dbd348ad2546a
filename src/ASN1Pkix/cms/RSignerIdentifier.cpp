/*
 * Names a signer by issuer and serial number or by key identifier. Each form has its own member,
 * and m_ucBitMask tells the encoder which one to write.
 */
#include "ASN1Pkix/cms/RSignerIdentifier.h"

namespace Halyard {

int RSignerIdentifier::setIssuerAndSerialNumber(RIssuerAndSerialNumber& signer) {
    return choose(kIssuerAndSerialNumber, copyMember(m_issuerAndSerialNumber, "m_issuerAndSerialNumber", signer));
}

void RSignerIdentifier::setSubjectKeyIdentifier(ByteView keyIdentifier) {
    m_subjectKeyIdentifier.setValue(keyIdentifier);
    // [0] is what sets this form apart from the SEQUENCE form when it is read back.
    m_subjectKeyIdentifier.setImplicitTag(0);
    m_ucBitMask = kSubjectKeyIdentifier;
}

int RSignerIdentifier::decode(ByteView der, Copy copy) {
    // Cleared so that a failure before a choice is made leaves none selected.
    m_ucBitMask = 0;
    ASN1Object element;
    if (const int step = decodeMember(element, "asnObj", der, Copy::No, 1)) return step;
    if (element.m_ucPrimitiveTag == Tag::Sequence) {
        return choose(kIssuerAndSerialNumber,
                      decodeMember(m_issuerAndSerialNumber, "m_issuerAndSerialNumber", der, copy, 2));
    }
    // Neither a SEQUENCE nor [0]: an element tagged [1], for example, gives code 4.
    if (element.m_nOptionTagNo != 0) return failUnknownChoice(4);
    return choose(kSubjectKeyIdentifier, decodeMember(m_subjectKeyIdentifier, "m_subjectKeyIdentifier", der, copy, 3));
}

int RSignerIdentifier::encode(DerBuilder& der) {
    switch (m_ucBitMask) {
        case kIssuerAndSerialNumber: return encodeMember(m_issuerAndSerialNumber, "m_issuerAndSerialNumber", der, 1);
        case kSubjectKeyIdentifier: return encodeMember(m_subjectKeyIdentifier, "m_subjectKeyIdentifier", der, 2);
        // A mask of 0, as left by an early decode failure, ends here.
        default: return failNothingChosen(3);
    }
}

}  // namespace Halyard
