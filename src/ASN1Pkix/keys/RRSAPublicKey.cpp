#include "ASN1Pkix/keys/RRSAPublicKey.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

// An RSAPublicKey stands alone, as the whole of a subjectPublicKey (RFC 3279, 2.3.1) or of a key object: so every
// reader of a key refuses octets after it, not only the one that verifies.
int RRSAPublicKey::decode(ByteView der, Copy copy) {
    if (!ASN1Object::isOneElement(der)) return fail(kOctetsAfterElement, "der", "Octets follow the RSAPublicKey.");
    SequenceReader in(*this, der, copy);
    in.exactly(2);
    in.field(m_modulus, "m_modulus", Tag::Integer, {.tag = 5, .decode = 4});
    in.field(m_publicExponent, "m_publicExponent", Tag::Integer, {.tag = 8, .decode = 7});
    return in.result();
}

int RRSAPublicKey::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_modulus, "m_modulus", 1);
    out.field(m_publicExponent, "m_publicExponent", 2);
    return out.finish();
}

}  // namespace Halyard
