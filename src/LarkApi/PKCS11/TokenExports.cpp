/*
 * Checks what a token export needs, generates key pairs on the token and starts split signatures.
 * Each step stores its own failure in the call and returns a status, so a caller passes on
 * whatever is not LARK_OK. A session has to be established before tokenOf is used, since that
 * dereferences the context's token pointer. Results of token operations go through checkToken,
 * which adds the token's error text. A split signature lets the token choose a key first and
 * compares it with its certificate afterwards.
 */
#include "LarkApi/PKCS11/TokenExports.h"

#include "ASN1Pkix/x509/LoggedData.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "NvProcess/cert/PPublicKeyUtil.h"
#include "Util/Format.h"

namespace Halyard {

int failNullOutput(ApiCall& call, const char* parameter, Site site) {
    return call.badArgument(formatText("pointer of %s is NULL.", parameter), site);
}

int requireSession(ApiCall& call, Site site) {
    return call.ctx.pCryptoki ? LARK_OK : call.fail(LARK_ERR_TOKEN_NO_SESSION, {}, site);
}

int requireLogin(ApiCall& call, Site site) {
    // The session is checked first, because isLoggedIn is asked through tokenOf, which needs a
    // non-null pCryptoki.
    if (const int status = requireSession(call, site)) return status;
    return tokenOf(call).isLoggedIn() ? LARK_OK : call.fail(LARK_ERR_TOKEN_NOT_LOGGED_IN, {}, site);
}

int checkToken(ApiCall& call, int status, Site site) {
    return status == LARK_OK ? LARK_OK : call.fail(status, tokenOf(call).errorText(), site);
}

int generateOnToken(ApiCall& call, unsigned algorithm, TokenKeyUsage usage, ByteString& keyId) {
    NvCryptoki& token = tokenOf(call);
    switch (algorithm) {
        case LARK_KEYPAIR_RSA1024: return checkToken(call, token.generateRSAKeyPair(usage, 1024, keyId));
        case LARK_KEYPAIR_RSA2048: return checkToken(call, token.generateRSAKeyPair(usage, 2048, keyId));
        case LARK_KEYPAIR_KCDSA1024: return checkToken(call, token.generateKCDSAKeyPair(usage, 1024, keyId));
        case LARK_KEYPAIR_KCDSA2048: return checkToken(call, token.generateKCDSAKeyPair(usage, 2048, keyId));
        // An unknown kind is refused here without any call into the token, and keyId stays as it
        // was.
        default: return call.fail(LARK_ERR_UNSUPPORTED_KEY_ALGORITHM);
    }
}

int refuseForeignTokenKey(ApiCall& call, ByteView keyId, ByteView cert, ck::CK_OBJECT_HANDLE privateKey) {
    RCertificate certificate;
    if (certificate.fromASN1Object(cert, Copy::No) != 0) return LARK_OK;
    constexpr char kMismatch[] = "토큰의 개인키가 인증서의 공개키와 쌍을 이루지 않습니다.";
    const ByteString certified(certificate.m_tbsCertificate.m_subjectPublicKeyInfo.toASN1Object());
    // A certificate whose key does not read to its end is no holder's.
    if (!publicKeyValues(certified)) return call.fail(LARK_ERR_KEY_PAIR_MISMATCH, kMismatch);
    ByteString publicKeyInfo;
    if (const int status = checkToken(call, tokenOf(call).readSignerPublicKeyInfo(keyId, privateKey, publicKeyInfo)))
        return status;
    // One key by all its values: RSA n and e, KCDSA p, q, g and y.
    return isSamePublicKey(publicKeyInfo, certified) ? LARK_OK : call.fail(LARK_ERR_KEY_PAIR_MISMATCH, kMismatch);
}

int startSplitSignature(ApiCall& call, const char* pin, const void* mechParam, NvCryptoki::ChosenKey& key) {
    // Cleared before anything can fail, so that a failed start leaves no earlier key handle in the
    // context. This function does not set the handle on success either.
    call.ctx.hSplitSigningKey = ck::CK_INVALID_HANDLE;
    if (const int status = checkToken(call, tokenOf(call).signInit(pin, mechParam, key))) return status;
    logData(call.info(), "(IN) GetSignerCert", key.cert);
    call.info().print("hObject = %d", static_cast<int>(key.handle));
    // Only signInit fills in the key's ID, certificate and handle, so the comparison cannot come
    // earlier.
    return refuseForeignTokenKey(call, key.keyID, key.cert, key.handle);
}

}  // namespace Halyard
