/*
 * Makes key pairs, signs, verifies and checks keys by handing the work to the engine. The instance
 * methods first map the code to an algorithm id and report failures under a site number; the
 * static checks take no code, keep no status and answer only yes or no.
 */
#include "NvCrypto/NvSign.h"

#include "CryptoCore/Engine.h"
#include "NvCrypto/ScratchBuffer.h"

namespace Halyard {

int NvSign::GenerateKeyPair(int code, ByteString& privateKey, ByteString& publicKey, ByteView parameters) {
    const std::optional<AlgorithmId> id = getZCRV_AlgID(code);
    if (!id) return fail(1, kLicenseCheck, *this);

    KeyBuffer newPublic, newPrivate;
    if (const int result = ZCRV_GenerateKeyPair(newPublic, newPrivate, *id, parameters)) {
        return fail(7, "ZCRV_GenerateKeyPair", zephResultText(result));
    }
    // Both keys are replaced together after success, so a failure cannot leave halves of two
    // different pairs.
    privateKey = newPrivate.view();
    publicKey = newPublic.view();
    return 0;
}

int NvSign::SignData(int code, ByteView privateKey, ByteView data, ByteString& signature) {
    const std::optional<AlgorithmId> id = getZCRV_AlgID(code);
    if (!id) return fail(1, kLicenseCheck, *this);

    enter("_Sign");
    PublicKeyResultBuffer made;
    if (const int result = ZCRV_SignData(privateKey, *id, made, data)) {
        // The site is the same as for an unknown code, so only the report tells the two apart.
        return fail(1, "ZCRV_SignData", zephResultText(result));
    }
    signature = made.view();
    return 0;
}

int NvSign::VerifyData(int code, ByteView publicKey, ByteView signature, ByteView data, DigestMemo* memo,
                       std::optional<PssOptions> pss) {
    const std::optional<AlgorithmId> id = getZCRV_AlgID(code);
    if (!id) return fail(1, kLicenseCheck, *this);

    enter("_Verify");
    std::optional<PssParameters> parameters;
    if (pss) {
        const std::optional<AlgorithmId> maskId = findAlgorithm(pss->maskHash);
        const std::optional<HashType> maskHash = maskId ? hashTypeOf(*maskId) : std::nullopt;
        // An empty optional differs from both values, so an unknown code is refused here too and
        // the dereference below always has a hash.
        if (maskHash != HashType::Sha1 && maskHash != HashType::Sha256)
            return fail(14, "PssOptions", "MGF1 takes SHA-1 or SHA-256.");
        parameters = PssParameters{.maskHash = *maskHash, .saltLength = pss->saltLength};
    }
    // Without `pss` the engine gets a null pointer and applies its own PSS parameters.
    // `parameters` is a local, so the pointer holds only for this call.
    const int result = ZCRV_VerifyData(publicKey, *id, signature, data, memo, parameters ? &*parameters : nullptr);
    return result == 0 ? 0 : fail(13, "ZCRV_VerifyData", zephResultText(result));
}

int NvSign::CheckKeyPair(int code, ByteView privateKey) {
    const std::optional<AlgorithmId> id = getZCRV_AlgID(code);
    if (!id) return fail(1, kLicenseCheck, *this);

    enter("_CheckKeyPair");
    const int result = ZCRV_CheckKeyPair(privateKey, *id);
    return result == 0 ? 0 : fail(13, "ZCRV_CheckKeyPair", zephResultText(result));
}

// The engine's reason is dropped, so a caller cannot tell a malformed key from one whose parts
// disagree.
bool NvSign::isSoundRsaKey(ByteView rsaPrivateKey) {
    return ZCRV_CheckRsaPrivateKey(rsaPrivateKey) == ZCRV_OK;
}

bool NvSign::isSoundRsaPublicKey(ByteView rsaPublicKey) {
    return ZCRV_CheckRsaPublicKey(rsaPublicKey) == ZCRV_OK;
}

bool NvSign::isTakenRsaPublicExponent(ByteView exponent) {
    return ZCRV_CheckRsaPublicExponent(exponent) == ZCRV_OK;
}

bool NvSign::isSoundKcdsaKey(const KcdsaDomain& domain, ByteView x, ByteView y) {
    return ZCRV_CheckKcdsaPrivateKey({domain.p, domain.q, domain.g}, x, y) == ZCRV_OK;
}

}  // namespace Halyard
