#include "ASN1Pkix/ocsp/RResponseData.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RResponseData::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(3, {.what = "nCount"});
    if (!in.optional(kHasVersion, m_version, "m_version", explicitTag(0), {.decode = 4})) m_version.setValue(0);
    in.field(m_responderID, "m_responderID", {.decode = 6});
    in.field(m_producedAt, "m_producedAt", Tag::GeneralizedTime, {.tag = 9, .decode = 8});
    in.field(m_responses, "m_responses", Tag::Sequence, {.tag = 12, .decode = 11});
    in.optional(kHasResponseExtensions, m_responseExtensions, "m_responseExtensions", explicitTag(1), {.decode = 14});
    return in.result();
}

int RResponseData::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    m_version.setExplicitTag(0);
    m_responseExtensions.setExplicitTag(1);
    out.optional(kHasVersion, m_version, "m_version", 1);
    out.field(m_responderID, "m_responderID", 2);
    out.field(m_producedAt, "m_producedAt", 3);
    out.field(m_responses, "m_responses", 4);
    out.optional(kHasResponseExtensions, m_responseExtensions, "m_responseExtensions", 5);
    return out.finish();
}

}  // namespace Halyard
