/*
 * Decodes a CHOICE by its tag number: a copy of the element gets a plain SEQUENCE or SET tag and
 * goes to the chosen member's decoder.
 */
#include "ASN1Pkix/x509/extensions/RDistributionPointName.h"

namespace Halyard {

int RDistributionPointName::decode(ByteView der, Copy) {
    m_ucBitMask = 0;
    ASN1Object element;
    if (const int step = decodeMember(element, "asnObj", der, Copy::No, 3)) return step;

    // Only this copy is rewritten. A [0] element that starts with A0 then starts with 30.
    m_bsChoice = der;
    switch (element.m_nOptionTagNo) {
        case 0:
            m_bsChoice[0] = ber::identifier(Tag::Sequence);
            return choose(kFullName, decodeMember(m_fullName, "m_fullName", m_bsChoice, Copy::Yes, 3));
        case 1:
            m_bsChoice[0] = ber::identifier(Tag::Set);
            return choose(kNameRelativeToCrlIssuer, decodeMember(m_nameRelativeToCRLIssuer, "m_nameRelativeToCRLIssuer",
                                                                 m_bsChoice, Copy::Yes, 4));
        default: return fail(5, "m_ucBitMask", "Any component dose not chosen.");
    }
}

}  // namespace Halyard
