/*
 * Reads the accuracy of a time stamp, in which each part may be missing.
 */
#include "ASN1Pkix/tsp/RAccuracy.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RAccuracy::decode(ByteView der, Copy) {
    SequenceReader in(*this, der, Copy::Yes);
    in.optional(kHasSeconds, m_seconds, "m_seconds", Tag::Integer, {.decode = 4});
    // The tags [0] and [1] tell millis from micros when either is absent.
    in.optional(kHasMillis, m_millis, "m_millis", tagged(0), {.decode = 6});
    in.optional(kHasMicros, m_micros, "m_micros", tagged(1), {.decode = 8});
    return in.result();
}

}  // namespace Halyard
