#include "ASN1Pkix/cmp/RPOPOPrivKey.h"

namespace Halyard {

void RPOPOPrivKey::setSubsequentMessage(int message) {
    m_subsequentMessage.setValue(message);
    m_subsequentMessage.setImplicitTag(kSubsequentMessage);
    m_ucBitMask = kSubsequentMessage;
}

int RPOPOPrivKey::decode(ByteView der, Copy) {
    ASN1Object element;
    if (const int step = decodeMember(element, "asnObj", der, Copy::No, 1)) return step;
    m_ucBitMask = element.tagNumber();
    switch (m_ucBitMask) {
        case kThisMessage: return decodeMember(m_thisMessage, "m_thisMessage", der, Copy::Yes, 2);
        case kSubsequentMessage: return decodeMember(m_subsequentMessage, "m_subsequentMessage", der, Copy::Yes, 3);
        case kDhMAC: return decodeMember(m_dhMAC, "m_dhMAC", der, Copy::Yes, 4);
        default: return fail(5, "m_ucBitMask", "Unknown component is chosen. (or Any component is not chosen.)");
    }
}

int RPOPOPrivKey::encode(DerBuilder& der) {
    switch (m_ucBitMask) {
        case kThisMessage: return encodeMember(m_thisMessage, "m_thisMessage", der, 1);
        case kSubsequentMessage: return encodeMember(m_subsequentMessage, "m_subsequentMessage", der, 2);
        case kDhMAC: return encodeMember(m_dhMAC, "m_dhMAC", der, 3);
        default: return failNothingChosen(4);
    }
}

}  // namespace Halyard
