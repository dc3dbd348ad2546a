/*
 * Checks that the owner has set a key, cipher, mode and IV, then describes the content, encrypts
 * it and encodes the message. No key is drawn here.
 */
#include "NvProcess/cms/PEncryptedData.h"

#include "ASN1Pkix/cms/REncryptedData.h"
#include "NvCrypto/NvEncrypt.h"

namespace Halyard {

int PEncryptedData::makeEncryptedData(ByteString& der) {
    enter();
    if (m_bsKey.empty()) return fail(1, "m_bsKey", "Set Key.");
    if (m_nSymmetricAlg == 0 || m_nEncryptionMode == 0) {
        return fail(2, "m_nSymmetricAlg", "Set SymmetricAlg and Encryption Mode.");
    }
    // ECB takes no IV, so only the other modes need one.
    if (m_nEncryptionMode != mode::kEcb && m_bsIV.empty()) return fail(3, "m_bsIV", "Set IV.");

    REncryptedData message;
    message.setVersion();
    REncryptedContentInfo& info = message.m_encryptedContentInfo;
    if (const int site = describeContent(info, {4, "encryptedContentInfo"}, {5, "algUtil"})) return site;
    // Comes after describeContent, so a cipher and mode without an identifier give 5 even when the
    // lengths are wrong too.
    if (!hasExactLengths()) return fail(7, "encrypt.EncryptData()", kUnsuitedKey);
    NvEncrypt engine;
    if (!encryptContent(engine, info)) return fail(7, "encrypt.EncryptData()", engine);
    return encodeMessage(kEncryptedDataKind, message, m_wrapped, der) ? 0 : fail(10, "encryptedData", message);
}

}  // namespace Halyard
