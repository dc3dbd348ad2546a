#include "ASN1Pkix/cmp/RPKIArchiveOptions.h"

namespace Halyard {

int RPKIArchiveOptions::setEncryptedPrivKey(ByteView encryptedValue) {
    enter();
    return choose(kEncryptedPrivKey,
                  decodeMember(m_encryptedPrivKey, "m_encryptedPrivKey", encryptedValue, Copy::Yes, 1));
}

int RPKIArchiveOptions::encode(DerBuilder& der) {
    m_encryptedPrivKey.setExplicitTag(kEncryptedPrivKey);
    m_keyGenParameters.setImplicitTag(kKeyGenParameters);
    m_archiveRemGenPrivKey.setImplicitTag(kArchiveRemGenPrivKey);
    switch (m_ucBitMask) {
        case kEncryptedPrivKey: return encodeMember(m_encryptedPrivKey, "m_encryptedPrivKey", der, 1);
        case kKeyGenParameters: return encodeMember(m_keyGenParameters, "m_keyGenParameters", der, 2);
        case kArchiveRemGenPrivKey: return encodeMember(m_archiveRemGenPrivKey, "m_archiveRemGenPrivKey", der, 3);
        default: return fail(4, "m_ucBitMask", kNothingChosenText);
    }
}

}  // namespace Halyard
