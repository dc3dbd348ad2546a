/*
 * Reads two optional parts in order.
 */
#include "ASN1Pkix/x509/extensions/RUserNotice.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RUserNotice::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.optional(kHasNoticeRef, m_noticeRef, "m_noticeRef", Tag::Sequence, {.decode = 3});
    // A DisplayText can be one of several string types, so no single tag marks it.
    in.optional(kHasExplicitText, m_explicitText, "m_explicitText", kAnyTag, {.decode = 5});
    return in.result();
}

}  // namespace Halyard
