/*
 * Reads a distribution point, whose three parts are each optional.
 */
#include "ASN1Pkix/x509/extensions/RDistributionPoint.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RDistributionPoint::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    // The name is a CHOICE, so [0] wraps the alternative's own tag instead of replacing it.
    in.optional(kHasDistributionPoint, m_distributionPoint, "m_distributionPoint", wrappedIn(0), {.decode = 4});
    if (!in.optional(kHasReasons, m_reasons, "m_reasons", tagged(1), {.decode = 6})) m_reasons.setValue({});
    in.optional(kHasCrlIssuer, m_cRLIssuer, "m_cRLIssuer", implicitTag(2), {.decode = 8});
    return in.result();
}

}  // namespace Halyard
