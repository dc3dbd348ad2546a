/*
 * Reads up to two lists of the same type from one SEQUENCE; only the tags [0] and [1] tell
 * permitted from excluded.
 */
#include "ASN1Pkix/x509/extensions/RNameConstraints.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RNameConstraints::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.optional(kHasPermittedSubtrees, m_permittedSubtrees, "m_permittedSubtrees", implicitTag(0), {.decode = 3});
    in.optional(kHasExcludedSubtrees, m_excludedSubtrees, "m_excludedSubtrees", implicitTag(1), {.decode = 5});
    return in.result();
}

}  // namespace Halyard
