/*
 * Signs with a token's private key, giving a bare signature or a SignedData message, and verifies
 * bare signatures. In the calls that take a key ID the caller names the key, and signing needs an
 * earlier login; in the two 4Tessel calls the module's user chooses the key in
 * startSplitSignature, which also takes the PIN, and signFinal completes the signature. For
 * messages, a TokenMessage first yields the bytes to be signed, the token signs them, and the same
 * TokenMessage puts the signature in place. Outputs are delivered last.
 */
#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/CertChecks.h"
#include "LarkApi/PKCS11/SlashDN.h"
#include "LarkApi/PKCS11/TokenExports.h"
#include "LarkApi/TimeText.h"
#include "NvCrypto/AlgorithmCodes.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/cms/PSignedData.h"
#include "Util/Log.h"

using namespace Halyard;

namespace {

/// The handle's setting as it stands, else the hash of the key's certificate, else SHA-1.
int chooseHashWord(ApiCall& call, ByteView keyId, int& hashWord) {
    hashWord = call.ctx.nHashAlg;
    // The setting goes on as it stands, so a LARK_HASH_PREHASHED flag in it survives; the
    // certificate is then not read.
    if (hashWord != kNoHashChosen) return LARK_OK;
    hashWord = alg::kSha1;
    ByteString cert;
    const int status = tokenOf(call).readCert(keyId, cert);
    // Tested before checkToken, so that a key without a certificate is no failure: with no setting
    // and nothing to read, the hash word stays alg::kSha1 and the call goes on. Any other failure
    // is reported.
    if (status == LARK_ERR_TOKEN_NO_OBJECT) return LARK_OK;
    return status == LARK_OK ? hashAlgFromSigAlg(call, cert, hashWord) : checkToken(call, status);
}

int checkKeyAndData(ApiCall& call, const LarkBinStr* keyId, const LarkBinStr* data) {
    if (isAbsent(keyId)) return call.badArgument(msg::kNeedKeyId);
    return isAbsent(data) ? call.badArgument(msg::kNeedDataToSign) : LARK_OK;
}

void logKeyAndData(const ApiCall& call, const LarkBinStr* keyId, const LarkBinStr* data) {
    logData(call.info(), "(IN) KeyID", view(keyId));
    logData(call.info(), "(IN) Data", view(data));
}

// The checks that need no token come first, then the login, and the inputs are logged only once
// these have passed. `out` is tested for null and not written.
int beginSigning(ApiCall& call, const LarkBinStr* keyId, const LarkBinStr* data, const LarkBinStr* out,
                 const char* outName) {
    if (const int status = checkKeyAndData(call, keyId, data)) return status;
    if (!out) return failNullOutput(call, outName);
    if (const int status = requireLogin(call)) return status;
    logKeyAndData(call, keyId, data);
    return LARK_OK;
}

/// A SignedData around a signature that the token makes.
class TokenMessage {
public:
    TokenMessage(ApiCall& call, ByteView content, u8 form = 0) : m_call(call) {
        // The `|` binds tighter than the conditional: form kDetached gives kDetached | kWrapped
        // normally, and kDetached alone with bareTokenMessages set.
        m_builder.m_ucOption = call.ctx.bareTokenMessages ? form : form | PSignedData::kWrapped;
        // With signed attributes the token signs the attributes, which hold the content's digest,
        // and not the content itself.
        m_builder.m_ucSignedAttrFlags = PSignedData::kTypeAndDigest | PSignedData::kSigningTime;
        // The content is not copied, so the caller's buffer has to stay valid and unchanged until
        // compose is done.
        m_builder.setTobeSignedData(content, Copy::No);
    }

    // Has to come before prepare, since the signing time is among the signed attributes. An absent
    // text leaves the builder's own value.
    int setSigningTime(const char* text) {
        return isAbsent(text) ? LARK_OK : parseTimeText(m_call, text, m_builder.m_tSigningTime);
    }
    int prepare(ByteView cert, int hash, ByteString& toBeSigned) {
        return check(m_builder.getTBSData(cert, toBeSigned, hash));
    }
    // Belongs on the object that ran prepare, with the signature over exactly the bytes that
    // prepare gave out.
    int compose(ByteView signature, ByteString& message) {
        return check(m_builder.composeSignedData(signature, message));
    }

private:
    int check(int code) { return code == 0 ? LARK_OK : m_call.failCore(LARK_ERR_MAKE_SIGNED_DATA, m_builder); }

    ApiCall& m_call;
    PSignedData m_builder;
};

int signData(ApiCall& call, const LarkBinStr* keyId, const LarkBinStr* data, u8 form, LarkBinStr* pSignedData) {
    if (const int status = beginSigning(call, keyId, data, pSignedData, "pSignedData")) return status;
    ByteString cert;
    if (const int status = checkToken(call, tokenOf(call).readCert(view(keyId), cert))) return status;
    if (form != PSignedData::kDetached) logData(call.info(), "(IN) GetSignerCert", cert);
    if (const int status = refuseForeignTokenKey(call, view(keyId), cert)) return status;

    TokenMessage builder(call, view(data), form);
    int hash = 0;
    ByteString toBeSigned;
    ByteString signature;
    ByteString message;
    // One hash serves both steps below: prepare builds the attributes with it, and the token signs
    // toBeSigned under it. With two different ones the message would not verify.
    if (const int status = chooseHash(call, cert, hash)) return status;
    if (const int status = builder.prepare(cert, hash, toBeSigned)) return status;
    if (const int status = checkToken(call, tokenOf(call).sign(view(keyId), hash, toBeSigned, signature)))
        return status;
    if (const int status = builder.compose(signature, message)) return status;
    return call.deliver(std::move(message), pSignedData, "pSignedData", "(OUT) SignedData");
}

/// The caller's data or, without any, the subject of the certificate.
int chooseDataToSign(ApiCall& call, ByteView given, ByteView cert, ByteString& data) {
    PCertUtil2 reader;
    const ByteString& subject = reader.getSubjectDN(cert);
    // The certificate has to parse even if the caller gave data and the subject is not used.
    if (reader.status() != 0) return call.failCore(LARK_ERR_BAD_CERT, reader);
    if (!given.empty()) {
        data = given;
        call.info().print("(IN) TBSData = %s", data.c_str());
        return LARK_OK;
    }
    // What gets signed is the slash form of the name, not its DER, so a verifier has to build the
    // same string. A name without such a form is refused as a bad certificate.
    const auto name = toSlashDN(subject.text());
    if (!name) return call.fail(LARK_ERR_BAD_CERT);
    data = *name;
    call.info().print("(IN) TBSData(InverseDN) = %s", foreignText(data.text()).c_str());
    return LARK_OK;
}

}  // namespace

int LARK_PKCS11_Sign(LarkApiContext* ctx, const LarkBinStr* pKeyID, const LarkBinStr* pData, LarkBinStr* pSignature) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (const int status = beginSigning(call, pKeyID, pData, pSignature, "pSignature")) return status;
        int hash = 0;
        if (const int status = chooseHashWord(call, view(pKeyID), hash)) return status;
        ByteString signature;
        const int status = checkToken(call, tokenOf(call).sign(view(pKeyID), hash, view(pData), signature));
        return status != LARK_OK ? status
                                 : call.deliver(std::move(signature), pSignature, "pSignature", "(OUT) Signature");
    });
}

int LARK_PKCS11_Verify(LarkApiContext* ctx, const LarkBinStr* pKeyID, const LarkBinStr* pData,
                       const LarkBinStr* pSignature) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (const int status = checkKeyAndData(call, pKeyID, pData)) return status;
        if (isAbsent(pSignature)) return call.badArgument("Input signature (pSignature).");
        if (const int status = requireSession(call)) return status;
        logKeyAndData(call, pKeyID, pData);
        logData(call.info(), "(IN) Signature", view(pSignature));
        int hash = 0;
        // The hash is chosen anew by the same rule as in Sign, so the handle's setting has to lead
        // to the same hash in both calls, or a good signature fails.
        if (const int status = chooseHashWord(call, view(pKeyID), hash)) return status;
        return checkToken(call, tokenOf(call).verify(view(pKeyID), hash, view(pData), view(pSignature)));
    });
}

int LARK_PKCS11_SignData(LarkApiContext* ctx, const LarkBinStr* pKeyID, const LarkBinStr* pData,
                         LarkBinStr* pSignedData) {
    return runExport(ctx, __func__, [&](ApiCall& call) { return signData(call, pKeyID, pData, 0, pSignedData); });
}

// The message leaves the data out, so whoever verifies it needs pData from elsewhere.
int LARK_PKCS11_SignData_NoContent(LarkApiContext* ctx, const LarkBinStr* pKeyID, const LarkBinStr* pData,
                                   LarkBinStr* pSignedData) {
    return runExport(ctx, __func__,
                     [&](ApiCall& call) { return signData(call, pKeyID, pData, PSignedData::kDetached, pSignedData); });
}

int LARK_PKCS11_Sign4Tessel(LarkApiContext* ctx, const char* pin, const LarkBinStr* pData, const void* mechParam,
                            LarkBinStr* pKeyID, LarkBinStr* pSignature) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (!pSignature) return failNullOutput(call, "pSignature");
        if (const int status = requireSession(call)) return status;
        logData(call.info(), "(IN) Data", view(pData));
        NvCryptoki::ChosenKey key;
        ByteString data;
        // Comes before the data and the hash are settled, since both may depend on the certificate
        // of the key that the user chooses. The PIN is used here, which is why only a session was
        // asked for above.
        if (const int status = startSplitSignature(call, pin, mechParam, key)) return status;
        if (const int status = chooseDataToSign(call, view(pData), key.cert, data)) return status;

        int hash = ctx->nHashAlg;
        // Unlike chooseHashWord this has no SHA-1 fallback: the chosen key brings its certificate,
        // and a failure to get a hash from it ends the call.
        if (const int status = hash == kNoHashChosen ? hashAlgFromSigAlg(call, key.cert, hash) : LARK_OK) return status;
        call.info().print("nHashAlg = %d", hash);
        ByteString signature;
        // Has to run in the session that startSplitSignature used, with the key handle it gave.
        if (const int status = checkToken(call, tokenOf(call).signFinal(hash, data, key.handle, signature)))
            return status;
        logData(call.info(), "(OUT) Signature", signature);
        if (const int status = call.deliver(std::move(key.keyID), pKeyID, "pKeyID", "(OUT) KeyID")) return status;
        return call.deliver(std::move(signature), pSignature, "pSignature");
    });
}

int LARK_PKCS11_SignData4Tessel(LarkApiContext* ctx, const char* pin, const LarkBinStr* pData, const char* signTime,
                                const void* mechParam, LarkBinStr* pKeyID, LarkBinStr* pSignedData) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (!pSignedData) return failNullOutput(call, "pSignedData");
        if (const int status = requireSession(call)) return status;
        logData(call.info(), "(IN) Data", view(pData));
        TokenMessage builder(call, view(pData));
        // Parsed before the user is asked for a key, so a malformed time is refused without
        // starting a signature.
        if (const int status = builder.setSigningTime(signTime)) return status;

        NvCryptoki::ChosenKey key;
        int hash = 0;
        ByteString toBeSigned;
        if (const int status = startSplitSignature(call, pin, mechParam, key)) return status;
        if (const int status = chooseHash(call, key.cert, hash)) return status;
        call.info().print("nHashAlg = %d", hash);
        if (const int status = builder.prepare(key.cert, hash, toBeSigned)) return status;
        logData(call.info(), "(IN) TBSData", toBeSigned);

        ByteString signature;
        ByteString message;
        if (const int status = checkToken(call, tokenOf(call).signFinal(hash, toBeSigned, key.handle, signature))) {
            return status;
        }
        logData(call.info(), "(IN) SignatureByToken", signature);
        if (const int status = builder.compose(signature, message)) return status;
        // Nothing is delivered until the message is complete, so a failure on the way hands the
        // caller neither a key ID nor a message.
        if (const int status = call.deliver(std::move(key.keyID), pKeyID, "pKeyID", "(OUT) KeyID")) return status;
        return call.deliver(std::move(message), pSignedData, "pSignedData", "(OUT) SignedData");
    });
}
