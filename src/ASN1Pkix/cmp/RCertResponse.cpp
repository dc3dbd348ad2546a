#include "ASN1Pkix/cmp/RCertResponse.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RCertResponse::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(2, {.what = "nCount"});
    in.field(m_certReqId, "m_certReqId", Tag::Integer, {.tag = 5, .decode = 4, .what = "m_certReqId"});
    in.field(m_status, "m_status", Tag::Sequence, {.tag = 8, .decode = 7});
    in.optional(kHasCertifiedKeyPair, m_certifiedKeyPair, "m_certifiedKeyPair", Tag::Sequence, {.decode = 10});
    in.optional(kHasRspInfo, m_rspInfo, "m_rspInfo", Tag::OctetString, {.decode = 12});
    return in.result();
}

}  // namespace Halyard
