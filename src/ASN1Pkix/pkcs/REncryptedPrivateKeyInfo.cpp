#include "ASN1Pkix/pkcs/REncryptedPrivateKeyInfo.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"
#include "Util/InputHint.h"

namespace Halyard {

int REncryptedPrivateKeyInfo::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.exactly(2);
    in.field(m_encryptionAlgorithm, "m_encryptionAlgorithm", Tag::Sequence, {.tag = 5, .decode = 4});
    in.field(m_encryptedData, "m_encryptedData", Tag::OctetString, {.tag = 8, .decode = 7});
    if (!in.ok()) notePemGiven(der.text());
    return in.result();
}

int REncryptedPrivateKeyInfo::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_encryptionAlgorithm, "m_encryptionAlgorithm", 1);
    out.field(m_encryptedData, "m_encryptedData", 2);
    return out.finish();
}

}  // namespace Halyard
