/*
 * Reads a mandatory base, then two optional distances told apart by their tags.
 */
#include "ASN1Pkix/x509/extensions/RGeneralSubtree.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RGeneralSubtree::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(1, {.what = "nCount"});
    in.field(m_base, "m_base", {.decode = 4});
    // Supplies the DEFAULT, so a reused object does not keep an old minimum.
    if (!in.optional(kHasMinimum, m_minimum, "m_minimum", tagged(0), {.decode = 6})) m_minimum.setValue(0);
    in.optional(kHasMaximum, m_maximum, "m_maximum", tagged(1), {.decode = 8});
    return in.result();
}

}  // namespace Halyard
