#include "ASN1Pkix/cmp/RCertifiedKeyPair.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RCertifiedKeyPair::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(1, {.what = "nCount"});
    in.field(m_certOrEncCert, "m_certOrEncCert", {.decode = 4});
    in.optional(kHasPrivateKey, m_privateKey, "m_privateKey", tagged(0), {.decode = 6});
    // publicationInfo is noted, not read: taking it leaves nothing after it.
    if (in.nextIs(tagged(1)) && !in.take("m_publicationInfo", tagged(1), {}).empty())
        m_ucBitMask |= kHasPublicationInfo;
    return in.result();
}

}  // namespace Halyard
