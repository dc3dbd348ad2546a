/*
 * Reads and writes the recipient entry that carries a content key encrypted for one key holder.
 */
#include "ASN1Pkix/cms/RKeyTransRecipientInfo.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RKeyTransRecipientInfo::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.exactly(4);
    in.field(m_version, "m_version", Tag::Integer, {.tag = 5, .decode = 4});
    // No tag is given because rid is a CHOICE: it may start with a SEQUENCE or with [0].
    // RRecipientIdentifier::decode looks at the tag instead.
    in.field(m_rid, "m_rid", {.decode = 7});
    in.field(m_keyEncryptionAlgorithm, "m_keyEncryptionAlgorithm", Tag::Sequence, {.tag = 10, .decode = 9});
    in.field(m_encryptedKey, "m_encryptedKey", Tag::OctetString, {.tag = 13, .decode = 12, .what = "asSeq"});
    return in.result();
}

int RKeyTransRecipientInfo::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    // Step numbers 1 to 4 follow the field order.
    out.field(m_version, "m_version", 1);
    out.field(m_rid, "m_rid", 2);
    out.field(m_keyEncryptionAlgorithm, "m_keyEncryptionAlgorithm", 3);
    out.field(m_encryptedKey, "m_encryptedKey", 4);
    return out.finish();
}

}  // namespace Halyard
