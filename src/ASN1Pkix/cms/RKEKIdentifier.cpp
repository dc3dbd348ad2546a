/*
 * Reads a key identifier followed by an optional date and an optional extra attribute.
 */
#include "ASN1Pkix/cms/RKEKIdentifier.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RKEKIdentifier::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(1);
    in.field(m_keyIdentifier, "m_keyIdentifier", Tag::OctetString, {.tag = 5, .decode = 4});
    // The two optional fields have different tags, so `other` can follow the key identifier
    // directly.
    in.optional(kHasDate, m_date, "m_date", Tag::GeneralizedTime, {.decode = 7});
    in.optional(kHasOther, m_other, "m_other", Tag::Sequence, {.decode = 9});
    return in.result();
}

}  // namespace Halyard
