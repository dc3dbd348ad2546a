/*
 * Encrypts and decrypts with either half of an RSA key pair. Both exports check their arguments,
 * log them, let encryptWith or decryptWith choose the engine by key type, and deliver the result.
 * Public-key encryption and private-key decryption take padding and hash from the context; the
 * opposite pair takes no scheme, so the OAEP setting does not reach it.
 */
#include <utility>

#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/CertChecks.h"
#include "LarkApi/crypt/Options.h"
#include "LarkApi/crypt/PublicKeyArgument.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "NvProcess/keys/PPublicKey.h"
#include "lark/crypt.h"

using namespace Halyard;

namespace {

// The key's bytes are logged for the public type alone; for a private key, or a type not known,
// the log shows just the type.
void logKey(const ApiCall& call, unsigned keyType, ByteView key) {
    call.info().print("(IN) KeyType = 0x%02X", keyType);
    if (keyType == LARK_KEY_PUBLIC) logData(call.info(), "(IN) Key", key);
}

// The hash chosen in the context, or SHA-1 where none is.
EncryptionScheme schemeOf(const LarkApiContext& ctx) {
    return {usesOaep(ctx), chosenHash(ctx).value_or(alg::kSha1)};
}

int encryptWith(ApiCall& call, unsigned keyType, ByteView key, ByteView data, ByteString& output) {
    if (keyType == LARK_KEY_PRIVATE) {
        PPrivateKey rsa;
        return rsa.encrypt(key, data, output) == 0 ? LARK_OK : call.failCore(LARK_ERR_ENCRYPT, rsa);
    }
    if (keyType != LARK_KEY_PUBLIC) return call.fail(LARK_ERR_UNSUPPORTED_KEY_TYPE);

    // The hash may still change: with OAEP on and none chosen, it is taken from the signature
    // algorithm that the key argument names. A chosen hash wins, because hashAlgFromSigAlg is then
    // not called.
    EncryptionScheme scheme = schemeOf(call.ctx);
    // Where the key names no hash, SHA-1 stays, and the call owes its caller no error.
    if (scheme.oaep && !chosenHash(call.ctx) && hashAlgFromSigAlg(call, key, scheme.hash) != LARK_OK) {
        call.clearLastError();
    }
    PPublicKey rsa;
    // A public key may come bare or inside a certificate, and each form has its own engine call.
    const int result = publicKeyArgument(key).isCertificate ? rsa.encryptWithCert(key, data, output, scheme)
                                                            : rsa.encrypt(key, data, output, scheme);
    return result == 0 ? LARK_OK : call.failCore(LARK_ERR_ENCRYPT, rsa);
}

int decryptWith(ApiCall& call, unsigned keyType, ByteView key, ByteView data, ByteString& output) {
    if (keyType == LARK_KEY_PRIVATE) {
        PPrivateKey rsa;
        // A private key names no signature algorithm to ask, so the hash comes from the context
        // alone. OAEP opens only with the hash used to encrypt, so one other than SHA-1 must be
        // chosen there first.
        return rsa.decrypt(key, data, output, schemeOf(call.ctx)) == 0 ? LARK_OK : call.failCore(LARK_ERR_DECRYPT, rsa);
    }
    if (keyType != LARK_KEY_PUBLIC) return call.fail(LARK_ERR_UNSUPPORTED_KEY_TYPE);

    PPublicKey rsa;
    const int result =
        publicKeyArgument(key).isCertificate ? rsa.decryptWithCert(key, data, output) : rsa.decrypt(key, data, output);
    return result == 0 ? LARK_OK : call.failCore(LARK_ERR_DECRYPT, rsa);
}

}  // namespace

int LARK_CRYPT_AsymEncrypt(LarkApiContext* ctx, unsigned int keyType, const LarkBinStr* key, const LarkBinStr* data,
                           LarkBinStr* pEncData) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(key)) return call.badArgument("암호화에 사용할 개인키 또는 인증서(공개키)를 지정하세요.");
        if (isAbsent(data)) return call.badArgument(msg::kNeedDataToEncrypt);
        if (!pEncData) return call.nullPointer("pEncData");
        logKey(call, keyType, view(key));
        // The plaintext is logged by length, while decryption logs its ciphertext input in full.
        call.info().length("(IN) TBEData", view(data).size());

        ByteString encrypted;
        // Key types other than the two known ones end here, so below this line "not public" means
        // private.
        if (const int status = encryptWith(call, keyType, view(key), view(data), encrypted)) return status;
        // What a private key encrypted, its public key opens: only a ciphertext under a public key hides its data.
        if (keyType != LARK_KEY_PUBLIC) return call.deliver(std::move(encrypted), pEncData, "encData", "(OUT) EncData");
        return call.deliverPublic(std::move(encrypted), pEncData, "encData", "(OUT) EncData");
    });
}

int LARK_CRYPT_AsymDecrypt(LarkApiContext* ctx, unsigned int keyType, const LarkBinStr* key, const LarkBinStr* encData,
                           LarkBinStr* pData) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(key)) return call.badArgument("복호화에 사용할 개인키 또는 인증서(공개키)를 지정하세요.");
        if (isAbsent(encData)) return call.badArgument(msg::kNeedDataToDecrypt);
        if (!pData) return call.nullPointer("pData");
        logKey(call, keyType, view(key));
        logData(call.info(), "(IN) EncData", view(encData));

        ByteString data;
        // `pData` is not touched unless decryption succeeded.
        if (const int status = decryptWith(call, keyType, view(key), view(encData), data)) return status;
        call.info().length("(OUT) Data", data.size());
        return call.deliver(std::move(data), pData, "data");
    });
}
