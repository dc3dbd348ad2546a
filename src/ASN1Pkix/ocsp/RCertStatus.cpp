#include "ASN1Pkix/ocsp/RCertStatus.h"

#include "ASN1/ASN1Object.h"

namespace Halyard {
namespace {

// The identifier octet of each alternative (RFC 6960, 4.2.1): good and unknown are an IMPLICIT NULL, primitive and
// empty; revoked is a RevokedInfo, a SEQUENCE, so its IMPLICIT tag is constructed. Nothing else of tag 0, 1 or 2 reads
// as one of them.
constexpr u8 kGoodIdentifier = ber::kContextClass | 0;
constexpr u8 kRevokedIdentifier = ber::kContextClass | ber::kConstructed | 1;
constexpr u8 kUnknownIdentifier = ber::kContextClass | 2;

}  // namespace

int RCertStatus::decode(ByteView der, Copy copy) {
    m_ucBitMask = 0;
    ASN1Object element;
    if (const int step = decodeMember(element, "asnObj", der, Copy::No, 1)) return step;
    const u8 identifier = der.front();
    if (identifier == kRevokedIdentifier) return choose(kRevoked, decodeMember(m_revoked, "m_revoked", der, copy, 2));
    if ((identifier == kGoodIdentifier || identifier == kUnknownIdentifier) && element.getValue().empty()) {
        m_ucBitMask = identifier == kGoodIdentifier ? kGood : kUnknown;
        return 0;
    }
    return fail(3, "m_ucBitMask", "CHOICE error.");
}

}  // namespace Halyard
