/*
 * Reads a time-stamp server's reply: a required status and, if there is one, the token.
 */
#include "ASN1Pkix/tsp/RTimeStampResp.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RTimeStampResp::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    // One component is enough, as a refusal carries no token.
    in.atLeast(1, {.what = "count", .message = "At least 1 components are required."});
    in.field(m_status, "m_status", Tag::Sequence, {.tag = 5, .decode = 4});
    in.optional(kHasTimeStampToken, m_timeStampToken, "m_timeStampToken", Tag::Sequence, {.decode = 7});
    return in.result();
}

}  // namespace Halyard
