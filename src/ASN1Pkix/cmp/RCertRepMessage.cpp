#include "ASN1Pkix/cmp/RCertRepMessage.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RCertRepMessage::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    if (in.count() == 2) in.optional(kHasCaPubs, m_caPubs, "m_caPubs", tagged(1), {.decode = 3});
    in.field(m_response, "m_response", {.fetch = 4, .decode = 5});
    return in.result();
}

}  // namespace Halyard
