#include "ASN1Pkix/ocsp/ROCSPResponse.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int ROCSPResponse::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(1);
    in.field(m_responseStatus, "m_responseStatus", Tag::Enumerated, {.tag = 5, .decode = 4});
    in.optional(kHasResponseBytes, m_responseBytes, "m_responseBytes", explicitTag(0), {.decode = 7});
    return in.result();
}

}  // namespace Halyard
