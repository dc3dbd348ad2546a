/*
 * Reads and writes the salt and iteration count of a password-based encryption scheme, both
 * required, so no presence bit is involved.
 */
#include "ASN1Pkix/pkcs/RPBEParameter.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RPBEParameter::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.exactly(2);
    // The two codes tell a wrong tag (5) from content that fails to decode (4).
    in.field(m_salt, "m_salt", Tag::OctetString, {.tag = 5, .decode = 4});
    in.field(m_iterationCount, "m_iterationCount", Tag::Integer, {.tag = 8, .decode = 7});
    return in.result();
}

int RPBEParameter::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_salt, "m_salt", 1);
    out.field(m_iterationCount, "m_iterationCount", 2);
    return out.finish();
}

}  // namespace Halyard
