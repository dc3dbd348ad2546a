/*
 * Keeps a symmetric session in the handle: its cipher, key and IV, and beside them the changed key
 * and IV of a running chain. Generating and importing a key both end in setSessionKey, which
 * stores the session and drops the chain key, so that the next chained operation starts from the
 * new key. The changed pair can be read out and set again to resume a chain, and clearing empties
 * both pairs.
 */
#include "LarkApi/crypt/Session.h"

#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/crypt/ApiCipher.h"
#include "LarkApi/crypt/Generation.h"
#include "NvCrypto/NvEncrypt.h"
#include "lark/crypt.h"

using namespace Halyard;

void Halyard::setSessionKey(ApiCall& call, int algorithm, int cipherMode, ByteView key, ByteView iv) {
    LarkApiContext& ctx = call.ctx;
    ctx.nSessionAlg = algorithm;
    ctx.nSessionMode = cipherMode;
    ctx.pSessionKey = key;
    // An empty pChangedKey marks a chain that has not started: the next chained operation then
    // generates it from pSessionKey. A state left over here would go on running under the old key.
    ctx.pChangedKey.clear();
    if (!iv.empty()) {
        ctx.pSessionIv = iv;
        // Copied from the member just written, not from `iv`, which may be a view of the handle's
        // own IV. With an empty `iv` neither IV is touched.
        ctx.pChangedIv = ctx.pSessionIv;
    }
    call.info().print("(ZEPHLib CODE)SymAlg = %d, Mode = %d", algorithm, cipherMode);
    logData(call.info(), "IV", ctx.pSessionIv);
}

int LARK_CRYPT_GenKeyAndIV(LarkApiContext* ctx, unsigned int symAlg) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        call.info().print("(IN) SymAlg = 0x%02X", symAlg);
        int algorithm = 0;
        if (const int status = checkSymmetricKeyIV(call, symAlg, algorithm)) return status;

        const size_t keyLength = NvEncrypt::keyLength(algorithm);
        ByteString random;
        // One draw serves both parts. With a 16-octet key and a 16-octet block, 32 octets are
        // drawn: 0 to 15 become the key, 16 to 31 the IV.
        if (const int status = drawRandom(call, keyLength + NvEncrypt::blockLength(algorithm), random)) return status;
        setSessionKey(call, algorithm, mode::kCbc, random.view().first(keyLength), random.view().from(keyLength));
        return LARK_OK;
    });
}

int LARK_CRYPT_SetKeyAndIV(LarkApiContext* ctx, unsigned int symAlg, const LarkBinStr* pKey, const LarkBinStr* pIV) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        // The key is required, whereas pIV is not tested for absence here: setSessionKey keeps the
        // earlier IV when it is given an empty one.
        if (isAbsent(pKey)) return call.badArgument(msg::kNeedSymmetricKey);
        int algorithm = 0;
        if (const int status = checkSymmetricKeyIV(call, symAlg, algorithm, view(pKey), view(pIV))) return status;

        setSessionKey(call, algorithm, mode::kCbc, view(pKey), view(pIV));
        return LARK_OK;
    });
}

int LARK_CRYPT_GetKeyAndIV(LarkApiContext* ctx, unsigned int* pSymAlg, LarkBinStr* pKey, LarkBinStr* pIV) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (!pSymAlg) return call.nullPointer("pSymAlg");
        if (!pKey) return call.nullPointer("pKey");
        if (!pIV) return call.nullPointer("pIV");
        if (!hasSession(*ctx)) return call.fail(LARK_ERR_NO_SESSION_KEY);
        // The session may stem from a CMS message, so its cipher is translated back and may turn
        // out to have no API code. This last check still comes before the first output is written.
        const std::optional<unsigned> symAlg = apiCipherOf(ctx->nSessionAlg);
        if (!symAlg) return call.fail(LARK_ERR_UNSUPPORTED_CIPHER);

        *pSymAlg = *symAlg;
        call.info().print("(OUT) SymAlg = 0x%02X", *symAlg);
        moveInto(*pKey, ctx->pSessionKey);
        return call.deliverPublic(ctx->pSessionIv, pIV, "iv", "(OUT) IV");
    });
}

int LARK_CRYPT_ClearKeyAndIV(LarkApiContext* ctx) {
    return runExport(ctx, __func__, [&](ApiCall&) -> int {
        // The codes and the key make hasSession false. The chain key has to go as well, since
        // encryption accepts a running chain without a session. The option bits in ucOption stay.
        ctx->nSessionAlg = 0;
        ctx->nSessionMode = 0;
        for (ByteString* held : {&ctx->pSessionKey, &ctx->pSessionIv, &ctx->pChangedKey, &ctx->pChangedIv})
            held->clear();
        return LARK_OK;
    });
}

int LARK_CRYPT_SetChangedKeyAndIV(LarkApiContext* ctx, unsigned int symAlg, const LarkBinStr* pKey,
                                  const LarkBinStr* pIV) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        if (isAbsent(pKey)) return call.badArgument(msg::kNeedSymmetricKey);
        // A chain resumes from the key state and the IV together, so the IV is required here.
        if (isAbsent(pIV)) return call.badArgument("대칭키 암복호화에 사용될 IV(pIV)를 지정하세요.");
        call.info().print("(IN) SymAlg = 0x%02X", symAlg);
        logData(call.info(), "(IN) IV", view(pIV));
        int algorithm = 0;
        ByteView keyState;
        if (const int status = checkKeyStateAndIV(call, symAlg, algorithm, view(pKey), view(pIV), keyState))
            return status;
        // A chain state restores where the session's own cipher stands: it never changes the cipher of a key that
        // was set for another, which would then run under part of that key.
        if (hasSession(*ctx) && algorithm != ctx->nSessionAlg) {
            return call.fail(LARK_ERR_BAD_KEY_LENGTH, "세션 키의 알고리즘과 다른 알고리즘의 ChangedKey입니다.");
        }

        // pSessionKey stays as it is. In a handle without one this leaves a chain that can
        // encrypt, while hasSession remains false.
        ctx->nSessionAlg = algorithm;
        ctx->nSessionMode = mode::kCbc;
        ctx->pChangedKey = keyState;
        ctx->pChangedIv = view(pIV);
        return LARK_OK;
    });
}

int LARK_CRYPT_GetChangedKeyAndIV(LarkApiContext* ctx, LarkBinStr* pKey, LarkBinStr* pIV) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (!pKey) return call.nullPointer("pKey");
        if (!pIV) return call.nullPointer("pIV");
        // Empty until a chained operation has run or a state was set, so this can fail although
        // the session has a key.
        if (ctx->pChangedKey.empty()) return call.fail(LARK_ERR_NO_SESSION_KEY);

        moveInto(*pKey, savedKeyState(ctx->nSessionAlg, ctx->nSessionMode, ctx->pChangedKey));
        return call.deliverPublic(ctx->pChangedIv, pIV, "ChangedIv", "(OUT) IV");
    });
}
