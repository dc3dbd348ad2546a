/*
 * Reads and writes the seed and counter that accompany KCDSA domain parameters. It checks form
 * only; regenerating the primes from these values is not done here.
 */
#include "ASN1Pkix/keys/RKCDSAValidationParms.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RKCDSAValidationParms::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    // Both parts must be there. A set without them is expressed one level up, by leaving out the
    // whole SEQUENCE.
    in.exactly(2);
    in.field(m_seed, "m_seed", Tag::OctetString,
             {.tag = 5, .decode = 4, .message = "seed is not ASN1_TAG_OCTETSTRING."});
    in.field(m_count, "m_count", Tag::Integer, {.tag = 8, .decode = 7, .message = "count is not ASN1_TAG_INTEGER."});
    return in.result();
}

int RKCDSAValidationParms::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_seed, "m_seed", 1);
    out.field(m_count, "m_count", 2);
    return out.finish();
}

}  // namespace Halyard
