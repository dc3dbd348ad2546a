#include "ASN1Pkix/ocsp/RSingleResponse.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RSingleResponse::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(3);
    in.field(m_certID, "m_certID", Tag::Sequence, {.tag = 5, .decode = 4});
    in.field(m_certStatus, "m_certStatus", {.decode = 7});
    in.field(m_thisUpdate, "m_thisUpdate", Tag::GeneralizedTime, {.tag = 10, .decode = 9});
    in.optional(kHasNextUpdate, m_nextUpdate, "m_nextUpdate", explicitTag(0), {.decode = 12});
    in.optional(kHasSingleExtensions, m_singleExtensions, "m_singleExtensions", explicitTag(1), {.decode = 14});
    return in.result();
}

}  // namespace Halyard
