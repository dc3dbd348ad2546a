/*
 * Reads an attribute identifier and an optional value of open type.
 */
#include "ASN1Pkix/cms/ROtherKeyAttribute.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int ROtherKeyAttribute::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(1);
    in.field(m_keyAttrId, "m_keyAttrId", Tag::Oid, {.tag = 5, .decode = 4});
    // The value's type depends on keyAttrId, so any tag is accepted and the element stays
    // undecoded.
    in.optional(kHasKeyAttr, m_keyAttr, "m_keyAttr", kAnyTag);
    return in.result();
}

}  // namespace Halyard
