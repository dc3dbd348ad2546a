#include "ASN1Pkix/cmp/ROptionalValidity.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

ROptionalValidity::ROptionalValidity() : SETCodeBase("ROptionalValidity") {
    m_notBefore.setExplicitTag(0);
    m_notAfter.setExplicitTag(1);
}

int ROptionalValidity::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    if (in.count() == 0) in.fail(2, "asnSeq", "At least 1 component is required.");
    in.optional(kHasNotBefore, m_notBefore, "m_notBefore", tagged(0), {.decode = 4});
    in.optional(kHasNotAfter, m_notAfter, "m_notAfter", tagged(1), {.decode = 6});
    return in.result();
}

int ROptionalValidity::encode(DerBuilder& der) {
    if (m_ucBitMask == 0) return fail(1, "m_ucBitMask", kNothingChosenText);
    SequenceWriter out(*this, der);
    out.optional(kHasNotBefore, m_notBefore, "m_notBefore", 2);
    out.optional(kHasNotAfter, m_notAfter, "m_notAfter", 3);
    return out.finish();
}

}  // namespace Halyard
