#include "ASN1Pkix/cmp/RErrorMsgContent.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RErrorMsgContent::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(1, {.what = "nCount"});
    in.field(m_pKIStatusInfo, "m_pKIStatusInfo", Tag::Sequence, {.tag = 5, .decode = 4});
    in.optional(kHasErrorCode, m_errorCode, "m_errorCode", Tag::Integer, {.decode = 7});
    in.optional(kHasErrorDetails, m_errorDetails, "m_errorDetails", Tag::Sequence, {.decode = 9});
    return in.result();
}

}  // namespace Halyard
