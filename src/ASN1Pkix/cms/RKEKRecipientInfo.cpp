/*
 * Reads the four mandatory fields of a recipient whose content key is wrapped under a shared
 * key-encryption key.
 */
#include "ASN1Pkix/cms/RKEKRecipientInfo.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RKEKRecipientInfo::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    // An exact count, since no field can be left out; three or five elements are refused.
    in.exactly(4);
    in.field(m_version, "m_version", Tag::Integer, {.tag = 5, .decode = 4});
    in.field(m_kekid, "m_kekid", Tag::Sequence, {.tag = 8, .decode = 7});
    in.field(m_keyEncryptionAlgorithm, "m_keyEncryptionAlgorithm", Tag::Sequence, {.tag = 11, .decode = 10});
    in.field(m_encryptedKey, "m_encryptedKey", Tag::OctetString, {.tag = 14, .decode = 13});
    return in.result();
}

}  // namespace Halyard
