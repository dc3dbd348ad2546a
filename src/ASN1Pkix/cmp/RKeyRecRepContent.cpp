#include "ASN1Pkix/cmp/RKeyRecRepContent.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RKeyRecRepContent::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(1, {.what = "nCount", .message = "At least 1 component is requried."});
    in.field(m_status, "m_status", Tag::Sequence, {.tag = 5, .decode = 4});
    in.optional(kHasNewSigCert, m_newSigCert, "m_newSigCert", tagged(0), {.decode = 7});
    in.optional(kHasCaCerts, m_caCerts, "m_caCerts", tagged(1), {.decode = 9});
    in.optional(kHasKeyPairHist, m_keyPairHist, "m_keyPairHist", tagged(2), {.decode = 11});
    return in.result();
}

}  // namespace Halyard
