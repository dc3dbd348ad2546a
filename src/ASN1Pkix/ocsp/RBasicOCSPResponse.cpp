#include "ASN1Pkix/ocsp/RBasicOCSPResponse.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RBasicOCSPResponse::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(3, {.what = "nCount"});
    in.field(m_tbsResponseData, "m_tbsResponseData", Tag::Sequence, {.tag = 5, .decode = 4});
    in.field(m_signatureAlgorithm, "m_signatureAlgorithm", Tag::Sequence, {.tag = 8, .decode = 7});
    in.field(m_signature, "m_signature", Tag::BitString, {.tag = 11, .decode = 10});
    m_certs.clear();
    in.optional(kHasCerts, m_certs, "m_certs", explicitTag(0), {.decode = 13});
    return in.result();
}

}  // namespace Halyard
