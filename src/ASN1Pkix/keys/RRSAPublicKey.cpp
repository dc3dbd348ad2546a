#include "ASN1Pkix/keys/RRSAPublicKey.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RRSAPublicKey::decode(ByteView der, Copy copy) {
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
