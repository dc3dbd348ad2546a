#include "ASN1Pkix/cmp/RInfoTypeAndValue.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RInfoTypeAndValue::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(1, {.what = "nCount"});
    in.field(m_infoType, "m_infoType", Tag::Oid, {.tag = 5, .decode = 4});
    in.optional(kHasInfoValue, m_infoValue, "m_infoValue", kAnyTag);
    return in.result();
}

int RInfoTypeAndValue::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_infoType, "m_infoType", 1);
    if (has(kHasInfoValue)) out.raw(m_infoValue);
    return out.finish();
}

}  // namespace Halyard
