#include "ASN1Pkix/ocsp/RResponderID.h"

namespace Halyard {

int RResponderID::decode(ByteView der, Copy copy) {
    m_ucBitMask = 0;
    ASN1Object element;
    if (const int step = decodeMember(element, "asnObj", der, Copy::No, 1)) return step;
    switch (element.m_nOptionTagNo) {
        case kByName: return choose(kByName, decodeMember(m_byName, "m_byName", der, copy, 2));
        case kByKey: return choose(kByKey, decodeMember(m_byKey, "m_byKey", der, copy, 3));
        default: return fail(4, "m_ucBitMask", "Unknown component is chosen.");
    }
}

int RResponderID::encode(DerBuilder& der) {
    m_byName.setExplicitTag(kByName);
    m_byKey.setExplicitTag(kByKey);
    switch (m_ucBitMask) {
        case kByName: return encodeMember(m_byName, "m_byName", der, 1);
        case kByKey: return encodeMember(m_byKey, "m_byKey", der, 2);
        default: return failNothingChosen(3);
    }
}

}  // namespace Halyard
