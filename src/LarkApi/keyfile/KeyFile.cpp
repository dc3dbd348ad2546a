/*
 * Turns private keys into password-encrypted PKCS#8 data and back, maps the API's cipher codes to
 * encryption schemes, and tells whether a key belongs to a certificate. Both directions work on a
 * PPKCS8 object that the caller owns, and set the password on it before any key data.
 * encryptKeyFile picks no scheme itself; mapSymmetricAlgorithm only reports one.
 */
#include "LarkApi/keyfile/KeyFile.h"

#include <utility>

#include "NvProcess/keys/KeyTypes.h"
#include "NvProcess/keys/PCryptUtil.h"
#include "NvProcess/keys/PPrivateKey.h"

namespace Halyard {

// LARK_CIPHER_SEED gives Sha1Seed during LARK_MEDIA_CARD_WritePriKey and Seed during any other
// call. This hangs on the name of the running call, so renaming that export would change its
// scheme without an error. For an unknown code `scheme` stays untouched.
int mapSymmetricAlgorithm(ApiCall& call, unsigned apiCode, Pkcs8Scheme& scheme) {
    // On a card, SEED goes with the national PBES1 scheme.
    const bool forCard = ByteView(call.name()) == "LARK_MEDIA_CARD_WritePriKey";
    const std::pair<unsigned, Pkcs8Scheme> schemes[] = {
        {LARK_CIPHER_DES, Pkcs8Scheme::Sha1Des},
        {LARK_CIPHER_3DES, Pkcs8Scheme::TripleDes},
        {LARK_CIPHER_SEED, forCard ? Pkcs8Scheme::Sha1Seed : Pkcs8Scheme::Seed},
        {LARK_CIPHER_ARIA128, Pkcs8Scheme::Aria128},
        {LARK_CIPHER_ARIA192, Pkcs8Scheme::Aria192},
        {LARK_CIPHER_ARIA256, Pkcs8Scheme::Aria256},
        {LARK_CIPHER_AES128, Pkcs8Scheme::Aes128},
        {LARK_CIPHER_AES192, Pkcs8Scheme::Aes192},
        {LARK_CIPHER_AES256, Pkcs8Scheme::Aes256},
    };
    for (const auto& [code, mapped] : schemes) {
        if (code != apiCode) continue;
        scheme = mapped;
        return LARK_OK;
    }
    return call.fail(LARK_ERR_UNSUPPORTED_CIPHER);
}

int encryptKeyFile(ApiCall& call, PPKCS8& file, ByteView password, ByteView privateKeyInfo, ByteString& encrypted) {
    file.setPassword(password);
    const int result = file.setPrivateKeyInfo(privateKeyInfo);
    // A key that the reader would not open is refused before anything is written.
    if (result == PPKCS8::kUnsoundKey) return refuseUnsoundKey(call, privateKeyInfo);
    if (result != 0) return call.failCore(LARK_ERR_BAD_PRIVATE_KEY, derExpected(privateKeyInfo), file);
    return file.getPKCS8Data(encrypted) != 0 ? call.failCore(LARK_ERR_KEY_ENCRYPT, file) : LARK_OK;
}

// Gives LARK_OK for a sound key, so it can serve as a check on its own.
int refuseUnsoundKey(ApiCall& call, ByteView privateKeyInfo) {
    if (PPrivateKey::isSound(privateKeyInfo)) return LARK_OK;
    return call.fail(LARK_ERR_BAD_PRIVATE_KEY,
                     "DER로 된, 값들이 서로 맞는 개인키가 아닙니다. 저장하면 다시 열리지 않습니다.");
}

int decryptKeyFile(ApiCall& call, PPKCS8& file, ByteView password, ByteView encrypted, ByteString& privateKeyInfo) {
    file.setPassword(password);
    const int result = file.getPrivateKeyInfo(encrypted, privateKeyInfo);
    // A wrong password has its own status, apart from data that cannot be read as an encrypted
    // key.
    if (result == PPKCS8::kWrongPassword) return call.fail(LARK_ERR_WRONG_KEY_PASSWORD);
    return result != 0 ? call.failCore(LARK_ERR_BAD_ENCRYPTED_KEY, derExpected(encrypted), file) : LARK_OK;
}

// Soundness is tested first and so holds for both kinds of certificate.
bool keyBelongsToCert(ByteView cert, ByteView privateKeyInfo) {
    if (!PPrivateKey::isSound(privateKeyInfo)) return false;
    // For a WTLS certificate, known by its first byte, the keys are not compared: true then means
    // only that the private key is sound. The test for empty guards front().
    if (!cert.empty() && cert.front() == kWtlsCertificateStart) return true;
    return PCryptUtil().verifyKeyPairsWithCert(cert, privateKeyInfo) == 0;
}

}  // namespace Halyard
