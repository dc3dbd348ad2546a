/*
 * Reads two optional skip counts of the same type from one SEQUENCE; the tags [0] and [1] alone
 * decide which member a count goes to.
 */
#include "ASN1Pkix/x509/extensions/RPolicyConstraints.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RPolicyConstraints::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.optional(kHasRequireExplicitPolicy, m_requireExplicitPolicy, "m_requireExplicitPolicy", tagged(0),
                {.decode = 3});
    in.optional(kHasInhibitPolicyMapping, m_inhibitPolicyMapping, "m_inhibitPolicyMapping", tagged(1), {.decode = 5});
    return in.result();
}

}  // namespace Halyard
