/*
 * Draws random bytes and generates RSA and KCDSA key pairs for the API. The key pair export maps
 * its code to a generator kind through a table, adds built-in domain parameters where the row asks
 * for them, and hands out both keys once generation has succeeded.
 */
#include "LarkApi/crypt/Generation.h"

#include <limits>
#include <utility>

#include "LarkApi/crypt/DomainParams.h"
#include "NvCrypto/NvRandom.h"
#include "NvProcess/keys/PGenKeyPair.h"
#include "lark/crypt.h"

using namespace Halyard;

namespace {

struct KeyPairCode {
    unsigned apiCode;
    int kind;
    int domainBits;  ///< 0 where there are no domain parameters
};

/// Unknown to the generator.
constexpr int kReservedKind = 21;

// The reserved code is listed, so it passes the lookup and fails in the generator with
// LARK_ERR_GENERATE_KEY_PAIR; a code not listed gets LARK_ERR_UNSUPPORTED_KEY_ALGORITHM.
constexpr KeyPairCode kKeyPairCodes[] = {
    {LARK_KEYPAIR_RSA1024, keypair::kRsa1024, 0},
    {LARK_KEYPAIR_KCDSA1024, keypair::kKcdsaGivenDomain, 1024},
    {LARK_KEYPAIR_RESERVED, kReservedKind, 0},
    {LARK_KEYPAIR_RSA2048, keypair::kRsa2048, 0},
    {LARK_KEYPAIR_KCDSA2048, keypair::kKcdsaGivenDomain, 2048},
};

const KeyPairCode* findKeyPairCode(unsigned apiCode) {
    for (const KeyPairCode& code : kKeyPairCodes) {
        if (code.apiCode == apiCode) return &code;
    }
    return nullptr;
}

}  // namespace

int Halyard::drawRandom(ApiCall& call, size_t length, ByteString& random) {
    // The generator takes an int, so 2147483648 bytes would turn negative in the cast below.
    // std::cmp_greater compares the signed and unsigned values without converting either.
    if (std::cmp_greater(length, std::numeric_limits<int>::max())) return call.fail(LARK_ERR_RANDOM);
    NvRandom generator;
    if (generator.GenerateRandom(alg::kRandom, static_cast<int>(length), random) != 0) {
        return call.failCore(LARK_ERR_RANDOM, generator);
    }
    return LARK_OK;
}

// Draws a single octet as a probe and also checks its length, so a generator that reports success
// but delivers nothing counts as failing. No ApiCall is involved, so no error is recorded.
bool Halyard::generatorFails() {
    ByteString probe;
    return NvRandom().GenerateRandom(alg::kRandom, 1, probe) != 0 || probe.size() != 1;
}

int LARK_CRYPT_GenRandom(LarkApiContext* ctx, unsigned int length, LarkBinStr* pRandom) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (!pRandom) return call.nullPointer("pRandom");
        call.info().print("(IN) Length = %d", static_cast<int>(length));

        ByteString random;
        if (const int status = drawRandom(call, length, random)) return status;
        call.info().length("Random", random.size());
        return call.deliver(std::move(random), pRandom, "random");
    });
}

int LARK_CRYPT_GenKeyPair(LarkApiContext* ctx, unsigned int algorithm, LarkBinStr* pPriKey, LarkBinStr* pPubKey) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (!pPriKey) return call.nullPointer("pPriKey");
        if (!pPubKey) return call.nullPointer("pPubKey");
        call.info().print("(IN) Algorithm = 0x%02X", algorithm);
        const KeyPairCode* code = findKeyPairCode(algorithm);
        if (!code) return call.fail(LARK_ERR_UNSUPPORTED_KEY_ALGORITHM);

        PGenKeyPair generator;
        ByteString pqg, privateKey, publicKey;
        // For RSA `pqg` stays empty. Both sizes used in the table have a set in getDomainParams,
        // and a new KCDSA row needs one there too.
        if (code->domainBits != 0) {
            const DomainParams domain = getDomainParams(code->domainBits);
            pqg = generator.makeKCDSAKeyData(domain.p, domain.q, domain.g);
        }
        if (generator.genKeyPair(code->kind, pqg, privateKey, publicKey) != 0) {
            return call.failCore(LARK_ERR_GENERATE_KEY_PAIR, generator);
        }
        // The private key is moved out without a log label, unlike the public key below.
        moveInto(*pPriKey, std::move(privateKey));
        return call.deliverPublic(std::move(publicKey), pPubKey, "pubKey", "(OUT) PublicKey");
    });
}
