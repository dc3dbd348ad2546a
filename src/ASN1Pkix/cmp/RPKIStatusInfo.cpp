#include "ASN1Pkix/cmp/RPKIStatusInfo.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

u32 RPKIStatusInfo::getFailInfo() const {
    const ByteView bits = has(kHasFailInfo) ? m_failInfo.getValue().from(1) : ByteView();
    u32 failInfo = 0;
    for (size_t i = 0; i < sizeof failInfo; ++i) failInfo = failInfo << 8 | (i < bits.size() ? bits[i] : 0);
    return failInfo;
}

int RPKIStatusInfo::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(1);
    in.field(m_status, "m_status", Tag::Integer, {.tag = 4, .decode = 4, .what = "m_status"});
    // getIntValue reads what does not fit as 0, which is "granted".
    if (!m_status.fitsInt()) in.fail(4, "m_status", "status component is not an INTEGER of 1 to 4 octets.");
    in.optional(kHasStatusString, m_statusString, "m_statusString", Tag::Sequence, {.decode = 6});
    in.optional(kHasFailInfo, m_failInfo, "m_failInfo", Tag::BitString, {.decode = 8});
    return in.result();
}

}  // namespace Halyard
