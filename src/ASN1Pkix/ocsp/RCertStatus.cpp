#include "ASN1Pkix/ocsp/RCertStatus.h"

#include "ASN1/ASN1Object.h"

namespace Halyard {

int RCertStatus::decode(ByteView der, Copy copy) {
    m_ucBitMask = 0;
    ASN1Object element;
    if (const int step = decodeMember(element, "asnObj", der, Copy::No, 1)) return step;
    switch (element.m_nOptionTagNo) {
        case 0: m_ucBitMask = kGood; return 0;
        case 1: return choose(kRevoked, decodeMember(m_revoked, "m_revoked", der, copy, 2));
        case 2: m_ucBitMask = kUnknown; return 0;
        default: return fail(3, "m_ucBitMask", "CHOICE error.");
    }
}

}  // namespace Halyard
