/*
 * Encrypts and decrypts with the session held in the handle. The two exports check their arguments
 * and the session, then share runSessionCipher, to which a Direction supplies the toolkit methods
 * and the error code. Without the kChangeIv option a call starts from the session key and IV. With
 * it, calls continue from pChangedKey and pChangedIv, and the first one generates the key state.
 */
#include <utility>

#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/crypt/Options.h"
#include "LarkApi/crypt/Session.h"
#include "NvCrypto/AlgorithmCodes.h"
#include "NvCrypto/NvEncrypt.h"
#include "lark/crypt.h"

using namespace Halyard;

namespace {

/// Every cipher's block is a multiple of it.
constexpr size_t kShortestBlock = 8;

// What differs between encrypting and decrypting. `alone` runs from the session key and IV,
// `chained` from the handle's changed pair. The types are taken from the encrypting methods, so
// the decrypting ones must have the same signatures.
struct Direction {
    decltype(&NvEncrypt::EncryptData) alone;
    decltype(&NvEncrypt::EncryptData_NoGenKey) chained;
    int failure;
};

constexpr Direction kEncrypt = {&NvEncrypt::EncryptData, &NvEncrypt::EncryptData_NoGenKey, LARK_ERR_ENCRYPT};
constexpr Direction kDecrypt = {&NvEncrypt::DecryptData, &NvEncrypt::DecryptData_NoGenKey, LARK_ERR_DECRYPT};

/// A cipher takes a key of its own length, and never runs under the first octets of a longer one: that would be
/// another cipher's key. RC2 alone is named by an effective key length shorter than its key (RFC 2268, 2).
bool keyFits(int algorithm, ByteView key) {
    const size_t length = NvEncrypt::keyLength(algorithm);
    const bool isRc2 = algorithm == alg::kRc2_40 || algorithm == alg::kRc2_64 || algorithm == alg::kRc2_128 ||
                       algorithm == alg::kRc2_256;
    // Where keyLength gives 16, a 16-octet key fits, a 24-octet key fits RC2 alone, and an 8-octet
    // key fits no cipher.
    return key.size() == length || (isRc2 && key.size() > length);
}

bool isChained(const LarkApiContext& ctx) {
    return (ctx.ucOption & option::kChangeIv) != 0;
}

int runSessionCipher(ApiCall& call, const Direction& way, ByteView input, ByteString& output) {
    LarkApiContext& ctx = call.ctx;
    const CipherCodes codes{ctx.nSessionAlg, ctx.nSessionMode, paddingOf(ctx)};
    NvEncrypt cipher;
    int result = 0;
    // A chain under way runs from pChangedKey and does not use pSessionKey. Checking the session
    // key regardless would refuse a handle that was given a chain state but no session.
    const bool keysTheCipher = !isChained(ctx) || ctx.pChangedKey.empty();
    if (keysTheCipher && !keyFits(codes.algorithm, ctx.pSessionKey)) {
        return call.fail(LARK_ERR_BAD_KEY_LENGTH, "세션 키의 길이가 세션 알고리즘의 키 길이와 다릅니다.");
    }
    if (isChained(ctx)) {
        if (ctx.pChangedKey.empty()) {
            call.info().print("GenerateKey");
            // The key state is written into the handle, so later chained calls find it and skip
            // this step until setSessionKey or a clear empties it.
            if (cipher.GenerateKey(codes.algorithm, ctx.pSessionKey, ctx.pChangedKey) != 0) {
                return call.failCore(LARK_ERR_GENERATE_KEY, cipher);
            }
        }
        logData(call.info(), "ChangedIV", ctx.pChangedIv);
        result = (cipher.*way.chained)(codes, ctx.pChangedKey, ctx.pChangedIv, input, output);
    } else {
        logData(call.info(), "IV", ctx.pSessionIv);
        result = (cipher.*way.alone)(codes, ctx.pSessionKey, ctx.pSessionIv, input, output);
    }
    return result == 0 ? LARK_OK : call.failCore(way.failure, cipher);
}

}  // namespace

int LARK_CRYPT_Encrypt(LarkApiContext* ctx, const LarkBinStr* pPlainText, LarkBinStr* pCipherText) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (!pCipherText) return call.nullPointer("pCipherText");
        const ByteView plaintext = view(pPlainText);
        call.info().length("(IN) PlainText", plaintext.size());
        // A chain state set without a session is enough to encrypt. Decryption below asks for a
        // session in either case.
        const bool continuesChain = isChained(*ctx) && !ctx->pChangedKey.empty();
        if (!hasSession(*ctx) && !continuesChain) return call.fail(LARK_ERR_NO_SESSION_KEY);

        ByteString ciphertext;
        if (const int status = runSessionCipher(call, kEncrypt, plaintext, ciphertext)) return status;
        return call.deliverPublic(std::move(ciphertext), pCipherText, "cipherText", "(OUT) CipherText");
    });
}

int LARK_CRYPT_Decrypt(LarkApiContext* ctx, const LarkBinStr* pCipherText, LarkBinStr* pPlainText) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(pCipherText)) return call.badArgument(msg::kNeedDataToDecrypt);
        const ByteView ciphertext = view(pCipherText);
        // A first test, before the cipher is known: 20 octets are refused, while 24 pass even if
        // the session's cipher has blocks of 16, which is left to the toolkit.
        if (ciphertext.size() % kShortestBlock != 0)
            return call.badArgument("복호화 할 메시지가 잘못 되었습니다.(길이 오류)");
        if (!pPlainText) return call.nullPointer("pPlainText");
        if (!hasSession(*ctx)) return call.fail(LARK_ERR_NO_SESSION_KEY);
        logData(call.info(), "(IN) CipherText", ciphertext);

        ByteString plaintext;
        if (const int status = runSessionCipher(call, kDecrypt, ciphertext, plaintext)) return status;
        // The plaintext is logged by its length, here as in encryption, and its content is kept
        // out of the log.
        call.info().length("(OUT) PlainText", plaintext.size());
        return call.deliver(std::move(plaintext), pPlainText, "plainText");
    });
}
