/*
 * Encodes the header and then the body of a message as one sequence.
 */
#include "ASN1Pkix/cmp/RProtectedPart.h"

#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RProtectedPart::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_header, "m_header", 1);
    out.field(m_body, "m_body", 2);
    return out.finish();
}

}  // namespace Halyard
