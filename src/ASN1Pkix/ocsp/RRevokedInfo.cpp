#include "ASN1Pkix/ocsp/RRevokedInfo.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RRevokedInfo::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(1, {.what = "nCount"});
    in.field(m_revocationTime, "m_revocationTime", Tag::GeneralizedTime, {.tag = 5, .decode = 4});
    in.optional(kHasRevocationReason, m_revocationReason, "m_revocationReason", explicitTag(0), {.decode = 7});
    return in.result();
}

}  // namespace Halyard
