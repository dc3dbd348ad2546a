/*
 * Reads and writes the two algorithm identifiers that make up PBES2 parameters.
 */
#include "ASN1Pkix/pkcs/RPBES2_params.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RPBES2_params::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.exactly(2);
    // Both fields have the same type and tag, so only their order tells them apart: with these
    // lines swapped the input would still decode, but with the roles exchanged.
    in.field(m_keyDerivationFunc, "m_keyDerivationFunc", Tag::Sequence, {.tag = 5, .decode = 4});
    in.field(m_encryptionScheme, "m_encryptionScheme", Tag::Sequence, {.tag = 8, .decode = 7});
    return in.result();
}

int RPBES2_params::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_keyDerivationFunc, "m_keyDerivationFunc", 1);
    out.field(m_encryptionScheme, "m_encryptionScheme", 2);
    return out.finish();
}

}  // namespace Halyard
