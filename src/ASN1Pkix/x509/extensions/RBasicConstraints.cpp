/*
 * Reads the CA flag and the path length limit, either of which may be absent.
 */
#include "ASN1Pkix/x509/extensions/RBasicConstraints.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RBasicConstraints::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    // Set explicitly, so a reused object does not keep TRUE from an earlier decode.
    if (!in.optional(kHasCa, m_cA, "m_cA", Tag::Boolean, {.decode = 4})) m_cA.setValue(false);
    in.optional(kHasPathLenConstraint, m_pathLenConstraint, "m_pathLenConstraint", Tag::Integer, {.decode = 7});
    return in.result();
}

}  // namespace Halyard
