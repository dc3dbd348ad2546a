/*
 * Converts KCDSA domain parameters between DER and members. Three numbers are mandatory, and a
 * presence bit for each of the two optional parts carries its absence from decode to encode.
 */
#include "ASN1Pkix/keys/RKCDSAParameters.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RKCDSAParameters::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(3, {.what = "nCount"});
    in.field(m_p, "m_p", Tag::Integer, {.tag = 5, .decode = 4});
    in.field(m_q, "m_q", Tag::Integer, {.tag = 8, .decode = 7});
    in.field(m_g, "m_g", Tag::Integer, {.tag = 11, .decode = 10});
    in.optional(kHasJ, m_j, "m_j", Tag::Integer, {.decode = 13});
    // The differing tags let either optional part appear alone: after p, q and g, a SEQUENCE is
    // taken as validationParms and leaves kHasJ unset.
    in.optional(kHasValidationParms, m_validationParms, "m_validationParms", Tag::Sequence, {.decode = 15});
    return in.result();
}

int RKCDSAParameters::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_p, "m_p", 1);
    out.field(m_q, "m_q", 2);
    out.field(m_g, "m_g", 3);
    out.optional(kHasJ, m_j, "m_j", 4);
    out.optional(kHasValidationParms, m_validationParms, "m_validationParms", 5);
    return out.finish();
}

}  // namespace Halyard
