/*
 * Reads a mandatory identifier and an optional list of qualifiers.
 */
#include "ASN1Pkix/x509/extensions/RPolicyInformation.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RPolicyInformation::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    // An absent list must read as empty, whatever an earlier decode left here.
    m_policyQualifiers.clear();
    in.atLeast(1, {.message = "At least 1 component is requried."});
    // A wrong tag and undecodable content give different steps.
    in.field(m_policyIdentifier, "m_policyIdentifier", Tag::Oid,
             {.tag = 5, .decode = 4, .message = "policyIdentifier component is not ASN1_TAG_SEQUENCE."});
    in.optional(kHasPolicyQualifiers, m_policyQualifiers, "m_policyQualifiers", Tag::Sequence, {.decode = 7});
    return in.result();
}

}  // namespace Halyard
