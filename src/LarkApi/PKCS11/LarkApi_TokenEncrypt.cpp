/*
 * Encrypts and decrypts with a token's keys or the session's cipher, and makes and opens enveloped
 * and signed-and-enveloped messages. Each export checks its arguments, requires a session or a
 * login, and hands the work to the token behind the context. Opening a message always goes through
 * recoverContentKey, which hides a refused key block, and then through a reader that decrypts the
 * content. Sealing goes through SealedMessage, whose start, prepare and deliver surround a
 * signature by the token. A signature may be split over two calls, in which case only the key
 * handle in the context links them.
 */
#include <utility>

#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/CertChecks.h"
#include "LarkApi/PKCS11/TokenExports.h"
#include "LarkApi/cms/Envelope.h"
#include "LarkApi/crypt/Generation.h"
#include "LarkApi/crypt/Options.h"
#include "NvProcess/cert/PPublicKeyUtil.h"
#include "NvProcess/cms/PEnvelopedDataProcess.h"
#include "NvProcess/cms/PSignedAndEnvelopedData.h"
#include "NvProcess/cms/PSignedAndEnvelopedDataProcess.h"
#include "lark/cms.h"

using namespace Halyard;

namespace {

constexpr char kMessageOutput[] = "pSignedAndEnvelopedData";
constexpr char kMessageCopy[] = "pSignedAndEnvlopedData";

// Gathers the cipher that the context holds at this moment, for the calls that name no key.
NvCryptoki::Cipher sessionCipherOf(const LarkApiContext& ctx) {
    return {ctx.nSessionAlg, paddingOf(ctx), ctx.pSessionKey, ctx.pSessionIv};
}

/// Of the modulus of the certificate's RSA key; 0 for any other key.
size_t modulusLengthOf(ByteView cert) {
    RCertificate parsed;
    // A certificate that cannot be parsed gives 0 as well. The caller then has no length to
    // compare with, and neither refuses a long block nor pads a short one.
    if (parsed.fromASN1Object(cert, Copy::No) != 0) return 0;
    RSubjectPublicKeyInfo& info = parsed.m_tbsCertificate.m_subjectPublicKeyInfo;
    if (info.m_algorithm.getAlgorithm() != oid::kRsaEncryption) return 0;
    PPublicKeyUtil key;
    ByteString modulus;
    ByteString exponent;
    return key.parseRSAPubKey(info.getSubjectPublicKey(), modulus, exponent) == 0 ? modulus.size() : 0;
}

/// A block that the token refuses gives an empty key and no failure, so that the message then goes on under the decoy
/// exactly as under a wrong key (RFC 3218, 2.3.2); the decoy's secret is the key's own, so that one block loads one key
/// on every handle. An empty block, or one longer than the modulus, is refused here: the token is not asked. A shorter
/// one goes to the token as an integer of the modulus's length, and its decoy is taken over that, so that both
/// spellings of a block load one key. Without a decoy secret, which a key that may not sign draws, the call fails:
/// LARK_ERR_RANDOM.
int recoverContentKey(ApiCall& call, ByteView keyId, ByteView cert, CmsDecryptor& reader) {
    NvCryptoki& token = tokenOf(call);
    const ByteView secret = token.decoySecret(keyId);
    // Demanded before the block is looked at, so that this failure says nothing about the block.
    if (secret.empty()) return call.fail(LARK_ERR_RANDOM);
    reader.setDecoySecret(secret);
    // The early return below leaves this key empty, which is how the reader learns that it must
    // use the decoy.
    reader.m_bsKey.clear();
    const size_t modulusLength = modulusLengthOf(cert);
    ByteString& block = reader.m_bsEncryptedKey;
    // For a 256-byte modulus, a block of 257 bytes returns LARK_OK here with an empty key.
    // Returning an error instead would tell the caller what the decoy is there to hide.
    if (block.empty() || (modulusLength != 0 && block.size() > modulusLength)) return LARK_OK;
    // A block of 254 bytes under a 256-byte modulus gains two leading zeros, which leave the
    // integer unchanged. As block is a reference, the reader's own copy is changed too. With a
    // modulus length of 0 the test is false and the block stays as it came.
    if (block.size() < modulusLength)
        block = ByteString::concat({ByteString::zeros(modulusLength - block.size()).view(), block.view()});

    // Without a value the block is not OAEP. The two hashes are passed apart because a message may
    // pair, say, SHA-256 for the label with SHA-1 for the mask.
    std::optional<NvCryptoki::OaepHashes> oaep;
    if (reader.m_keyTransport.oaep) oaep = NvCryptoki::OaepHashes{reader.m_keyTransport.hash, reader.m_nMaskHash};
    return checkToken(call, token.openKeyBlock(keyId, {block, modulusLength, oaep}, reader.m_bsKey));
}

/// A SignedAndEnvelopedData under the session's key, around a signature that the token makes.
class SealedMessage {
public:
    explicit SealedMessage(ApiCall& call) : m_call(call) {}

    // Must come before prepare and deliver, which work on the content, the recipient and the key
    // that are set here.
    int start(ByteView content, ByteView recipientCert, bool wrapped) {
        m_builder.m_bsContent = content;
        m_builder.addRecipient(recipientCert);
        m_builder.m_wrapped = wrapped;
        // The content key is the session's, taken on the next line, and not one made for this
        // message.
        m_builder.m_keyGiven = true;
        return takeSession(m_call, m_builder);
    }
    // Gives the exact bytes that the token has to sign. The view owns nothing, so the builder must
    // stay alive and unchanged until the signature is made.
    int prepare(ByteView cert, int hash, ByteView& toBeSigned) {
        return check(m_builder.getTBSData(cert, hash, toBeSigned));
    }
    // The signature must be over the bytes that prepare gave from this same builder. A label
    // chooses the public form of delivery; null chooses the plain one.
    int deliver(ByteView signature, LarkBinStr* out, const char* label = nullptr) {
        ByteString message;
        if (const int status = check(m_builder.composeSignedAndEnvelopedData(signature, message))) return status;
        // An envelope that the library sealed is public by what it is.
        return label ? m_call.deliverPublic(std::move(message), out, kMessageCopy, label)
                     : m_call.deliver(std::move(message), out, kMessageCopy);
    }

private:
    int check(int code) { return code == 0 ? LARK_OK : m_call.failCore(LARK_ERR_MAKE_SIGNED_ENVELOPED, m_builder); }

    ApiCall& m_call;
    PSignedAndEnvelopedData m_builder;
};

// First half of a split signature: starts it on the token with a key chosen there, and gives back
// the key's ID and certificate.
int chooseKey(ApiCall& call, const char* pin, const void* mechParam, LarkBinStr* pKeyID, ByteString& cert) {
    NvCryptoki::ChosenKey key;
    if (const int status = startSplitSignature(call, pin, mechParam, key)) return status;
    if (const int status = call.deliver(std::move(key.keyID), pKeyID, "pKeyID", "(OUT) KeyID")) return status;
    // Stored only once the ID has been delivered, so a caller who did not get the ID finds no new
    // handle in the context either.
    call.ctx.hSplitSigningKey = key.handle;
    cert = std::move(key.cert);
    return LARK_OK;
}

// Second half: the caller brings the key ID back and the certificate is read again by it, but the
// handle comes from the context. The handle is only looked at here; finishSplitSignature uses it
// up.
int recallChosenKey(ApiCall& call, const LarkBinStr* pKeyID, ByteString& cert) {
    call.info().print("OPT_TESSEL_SIGN_ONLY called. read cert");
    if (isAbsent(pKeyID)) return call.badArgument("Input pKeyID for signedAndEnvelope data.");
    logData(call.info(), "(IN) KeyID", view(pKeyID));
    if (const int status = checkToken(call, tokenOf(call).readCert(view(pKeyID), cert))) return status;
    logData(call.info(), "(OUT) FindCert", cert);
    const auto key = static_cast<ck::CK_OBJECT_HANDLE>(call.ctx.hSplitSigningKey);
    // No key was chosen in this context, or an earlier signature has already used it up.
    if (key == ck::CK_INVALID_HANDLE) return call.fail(LARK_ERR_SIGN);
    // The key chosen before has to be this certificate's.
    return refuseForeignTokenKey(call, view(pKeyID), cert, key);
}

// The hash depends on the certificate and the bytes to be signed depend on the hash, which fixes
// the order of these steps.
int finishSplitSignature(ApiCall& call, SealedMessage& builder, ByteView cert, LarkBinStr* out) {
    int hash = 0;
    ByteView toBeSigned;
    if (const int status = chooseHash(call, cert, hash)) return status;
    call.info().print("nHashAlg = %d", hash);
    if (const int status = builder.prepare(cert, hash, toBeSigned)) return status;

    // Taken out of the context before the token is asked, so one choice serves at most one
    // attempt: after a failed signFinal the key must be chosen again. A failure in the steps above
    // leaves the handle in place.
    const auto key = static_cast<ck::CK_OBJECT_HANDLE>(std::exchange(call.ctx.hSplitSigningKey, ck::CK_INVALID_HANDLE));
    call.info().print("hObject before Sign4Tessel = %d", static_cast<int>(key));
    call.info().length("(IN) bsTBSData", toBeSigned.size());
    ByteString signature;
    if (const int status = checkToken(call, tokenOf(call).signFinal(hash, toBeSigned, key, signature))) return status;
    call.info().length("(IN) Signature By Token", signature.size());
    return builder.deliver(signature, out, "(OUT) SignedAndEnvelopedData");
}

}  // namespace

// With a key ID the token encrypts under that key, and with a null pKeyID under the session's
// cipher. The choice rests on the pointer alone. An open session is enough here, while decrypting
// asks for a login.
int LARK_PKCS11_Encrypt(LarkApiContext* ctx, const LarkBinStr* pKeyID, const LarkBinStr* pPlainText,
                        LarkBinStr* pCipherText) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(pPlainText)) return call.badArgument("Input plain text (pPlainText).");
        if (!pCipherText) return failNullOutput(call, "pCipherText");
        if (const int status = requireSession(call)) return status;
        ByteString result;
        const int status = pKeyID ? tokenOf(call).encrypt(view(pKeyID), view(pPlainText), result)
                                  : tokenOf(call).encryptSymmetric(sessionCipherOf(*ctx), view(pPlainText), result);
        return status == LARK_OK ? call.deliver(std::move(result), pCipherText, "pCipherText")
                                 : checkToken(call, status);
    });
}

// The counterpart of LARK_PKCS11_Encrypt, with the same choice by pKeyID. It requires a login for
// both ways, the session's cipher included.
int LARK_PKCS11_Decrypt(LarkApiContext* ctx, const LarkBinStr* pKeyID, const LarkBinStr* pCipherText,
                        LarkBinStr* pPlainText) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(pCipherText)) return call.badArgument("Input cipher text (pCipherText).");
        if (!pPlainText) return failNullOutput(call, "pPlainText");
        if (const int status = requireLogin(call)) return status;
        ByteString result;
        const int status = pKeyID ? tokenOf(call).decrypt(view(pKeyID), view(pCipherText), result)
                                  : tokenOf(call).decryptSymmetric(sessionCipherOf(*ctx), view(pCipherText), result);
        return status == LARK_OK ? call.deliver(std::move(result), pPlainText, "pPlainText") : checkToken(call, status);
    });
}

// Opens an EnvelopedData with the token's key. The certificate stored beside the key identifies
// the recipient and gives the modulus length. A null pPlainText is allowed and means that only the
// content key is wanted for the session.
int LARK_PKCS11_DecryptData(LarkApiContext* ctx, const LarkBinStr* pKeyID, const LarkBinStr* pEnvelopedData,
                            LarkBinStr* pPlainText) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        if (isAbsent(pKeyID)) return call.badArgument(msg::kNeedKeyId);
        if (isAbsent(pEnvelopedData)) return call.badArgument("Input cipher text (pEnvelopedData).");
        if (const int status = requireLogin(call)) return status;
        ByteString cert;
        if (const int status = checkToken(call, tokenOf(call).readCert(view(pKeyID), cert))) return status;

        PEnvelopedDataProcess reader;
        if (reader.setRecipientIdentifier(cert, {}) != 0) return call.failCore(LARK_ERR_BAD_ENVELOPED_DATA, reader);
        // Parsing comes first because recoverContentKey reads the key block and its transport
        // algorithm from the reader.
        if (const int status = parseEnvelopedData(call, reader, view(pEnvelopedData))) return status;
        if (const int status = recoverContentKey(call, view(pKeyID), cert, reader)) return status;

        // Content that nobody asked for is decrypted all the same: else success would tell that the RSA block was good.
        // Without content only the key is loaded, and nothing may tell whether the block held one.
        constexpr int kNoContent = 1;
        ByteString content;
        const int code = reader.getContent(content);
        // The code for missing content is accepted only when the caller wants none. If pPlainText
        // is given, the same code falls into the next branch and is a failure.
        if (code == kNoContent && !pPlainText) {
            if (!reader.keepUntestedKey()) return call.fail(LARK_ERR_RANDOM);
        } else if (code != 0) {
            // The generator is asked first, so that a want of random bytes is not reported as a
            // bad message.
            return generatorFails() ? call.fail(LARK_ERR_RANDOM) : call.failCore(LARK_ERR_BAD_ENVELOPED_DATA, reader);
        }
        // Reached only after the steps above have succeeded, so a message that fails does not
        // replace the session here.
        keepAsSession(call, reader);
        return pPlainText ? call.deliver(std::move(content), pPlainText, "pPlainText") : LARK_OK;
    });
}

// Signs and seals in one call, with the session's key for the content and the key named by pKeyID
// for the signature.
int LARK_PKCS11_SignAndEnvData(LarkApiContext* ctx, const LarkBinStr* pKeyID, const LarkBinStr* pRecipientCert,
                               const LarkBinStr* pData, LarkBinStr* pSignedAndEnvelopedData) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(pKeyID)) return call.badArgument(msg::kNeedKeyId);
        if (isAbsent(pData)) return call.badArgument("Input data for signedAndEnvelope (pData).");
        if (!pSignedAndEnvelopedData) return failNullOutput(call, kMessageOutput);
        if (const int status = requireLogin(call)) return status;
        SealedMessage builder(call);
        // Wrapped unless the context asks for bare messages; the Tessel call takes this choice
        // from an option bit instead.
        if (const int status = builder.start(view(pData), view(pRecipientCert), !ctx->bareTokenMessages)) return status;

        ByteString cert;
        int hash = 0;
        ByteView toBeSigned;
        ByteString signature;
        if (const int status = checkToken(call, tokenOf(call).readCert(view(pKeyID), cert))) return status;
        // Before anything is signed, the key has to be the one that the certificate names;
        // otherwise the message would carry a certificate that does not verify its signature.
        if (const int status = refuseForeignTokenKey(call, view(pKeyID), cert)) return status;
        if (const int status = chooseHash(call, cert, hash)) return status;
        if (const int status = builder.prepare(cert, hash, toBeSigned)) return status;
        if (const int status = checkToken(call, tokenOf(call).sign(view(pKeyID), hash, toBeSigned, signature)))
            return status;
        return builder.deliver(signature, pSignedAndEnvelopedData);
    });
}

// Without the two OPT_TESSEL bits it chooses a key and signs in one call. SIGNINIT_ONLY stops
// after the choice, and SIGN_ONLY goes on from it. The second call must use the same context and
// pass the data and recipient again, because the builder ends with each call.
int LARK_PKCS11_SignAndEnvData4Tessel(LarkApiContext* ctx, unsigned int option, const char* pin,
                                      const LarkBinStr* pRecipientCert, const LarkBinStr* pData, const void* mechParam,
                                      LarkBinStr* pKeyID, LarkBinStr* pSignedAndEnvelopedData) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (!pSignedAndEnvelopedData) return failNullOutput(call, kMessageOutput);
        if (const int status = requireSession(call)) return status;
        call.info().length("(IN) Data", view(pData).size());
        SealedMessage builder(call);
        const bool wrapped = (option & LARK_CMS_CONTENT_INFO) != 0;
        // Runs in every mode, so even a call that only chooses a key fails here if the message
        // cannot be started.
        if (const int status = builder.start(view(pData), view(pRecipientCert), wrapped)) return status;

        ByteString cert;
        const int status = option & OPT_TESSEL_SIGN_ONLY ? recallChosenKey(call, pKeyID, cert)
                                                         : chooseKey(call, pin, mechParam, pKeyID, cert);
        if (status != LARK_OK) return status;
        if (!(option & OPT_TESSEL_SIGNINIT_ONLY))
            return finishSplitSignature(call, builder, cert, pSignedAndEnvelopedData);
        call.info().print("OPT_TESSEL_SIGNINIT_ONLY called. finish.");
        return call.nothingToDo();
    });
}

// Opens a SignedAndEnvelopedData and returns the content with the signer's certificate. Unlike
// LARK_PKCS11_DecryptData, it needs both outputs.
int LARK_PKCS11_VerifyAndDecData(LarkApiContext* ctx, const LarkBinStr* pKeyID,
                                 const LarkBinStr* pSignedAndEnvlopedData, LarkBinStr* pPlainText,
                                 LarkBinStr* pSignerCert) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(pKeyID)) return call.badArgument(msg::kNeedKeyId);
        if (isAbsent(pSignedAndEnvlopedData)) return call.badArgument("Input cipher text (pSignedAndEnvlopedData).");
        if (!pPlainText) return failNullOutput(call, "pPlainText");
        if (!pSignerCert) return failNullOutput(call, "pSignerCert");
        if (const int status = requireLogin(call)) return status;
        ByteString cert;
        if (const int status = checkToken(call, tokenOf(call).readCert(view(pKeyID), cert))) return status;

        PSignedAndEnvelopedDataProcess reader;
        // Reads the reader's error when it is called, so it reports the step that has just failed.
        const auto refuse = [&] { return call.failCore(LARK_ERR_BAD_SIGNED_ENVELOPED, reader); };
        reader.setReceiverInfo(cert);
        ByteString encryptedKey;
        ByteString signerCert;
        if (reader.getEncryptedKey(view(pSignedAndEnvlopedData), encryptedKey) != 0) return refuse();
        if (const int status = recoverContentKey(call, view(pKeyID), cert, reader)) return status;
        // An empty key from a refused block is passed on like any other, so both cases fail or
        // succeed by the same path.
        if (reader.parseSignAndEnvDataByKey(reader.m_bsKey) != 0)
            return generatorFails() ? call.fail(LARK_ERR_RANDOM) : refuse();
        if (reader.getSignerCert(0, signerCert) != 0) return call.fail(LARK_ERR_NO_SIGNER_CERT);

        // The session and both outputs are written only from here on, after the message has been
        // parsed and the first signer's certificate found.
        keepAsSession(call, reader);
        moveInto(*pPlainText, std::move(reader.m_bsContent));
        return call.deliver(std::move(signerCert), pSignerCert, "signerCert");
    });
}
