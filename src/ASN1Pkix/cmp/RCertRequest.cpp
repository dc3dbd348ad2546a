#include "ASN1Pkix/cmp/RCertRequest.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RCertRequest::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(2, {.what = "nCount"});
    in.field(m_certReqId, "m_certReqId", Tag::Integer, {.tag = 5, .decode = 4});
    in.field(m_certTemplate, "m_certTemplate", Tag::Sequence, {.tag = 8, .decode = 7});
    in.trailing(kHasControls, m_controls, "m_controls", Tag::Sequence, {.tag = 11, .decode = 10});
    return in.result();
}

int RCertRequest::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_certReqId, "m_certReqId", 1);
    out.field(m_certTemplate, "m_certTemplate", 2);
    out.optional(kHasControls, m_controls, "m_controls", 3);
    return out.finish();
}

}  // namespace Halyard
