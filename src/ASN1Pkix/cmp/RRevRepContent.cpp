/*
 * Decodes a revocation response: a mandatory list of statuses, then certificate identifiers under
 * [0] and revocation lists under [1], either of which may be absent.
 */
#include "ASN1Pkix/cmp/RRevRepContent.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RRevRepContent::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(1, {.what = "nCount"});
    in.field(m_status, "m_status", Tag::Sequence, {.tag = 5, .decode = 4});
    in.optional(kHasRevCerts, m_revCerts, "m_revCerts", tagged(0), {.decode = 7});
    in.optional(kHasCrls, m_crls, "m_crls", tagged(1), {.decode = 9});
    return in.result();
}

}  // namespace Halyard
