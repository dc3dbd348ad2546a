/*
 * Verifies KCDSA keys and signatures made by the engine with a second implementation of the
 * equation, whose modular arithmetic is OpenSSL's, and holds the engine's verdicts against a set
 * of sample signatures. Only the hash functions are shared between the two sides. The samples are
 * read from a folder named in the environment, and without it that test is skipped.
 */
#include <gtest/gtest.h>

#include "CryptoCore/hash/Hash.h"
#include "support/CpuPaths.h"
#include "support/Der.h"
#include "support/PublicKeyEngine.h"
#include "support/peers/BigNumbers.h"
#include "support/peers/Vectors.h"

namespace Halyard::test {
namespace {

using enum AlgorithmId;

/// TTAS.KO-12.0001 on OpenSSL's numbers.
bool independentlyVerifies(ByteView publicKey, HashType hash, ByteView signature, ByteView message) {
    const ZephBigNum p = bigNumAt(publicKey, 0), g = bigNumAt(publicKey, 2), y = bigNumAt(publicKey, 3);
    // R is a BIT STRING, whose first content octet counts unused bits and is no part of the hash
    // value.
    const ByteString r(ByteView(derContents(derAt(signature, {0}))).from(1));
    // Only the last hash block's worth of y goes in before the message: 128 octets for SHA-512, 64
    // for the others. Padding to 256 octets first keeps leading zeros and makes y long enough to
    // cut.
    const NumberBytes paddedY = NumberBytes::of(y, 256);
    Digest e = Hash(hash).update(paddedY.view().last(hash == HashType::Sha512 ? 128 : 64)).update(message).finish();
    for (size_t i = 0; i < e.size(); ++i) e[i] ^= r[i];
    // With y = g^(1/x) and s = x(k - e) mod q, y^s * g^e = g^(k - e) * g^e = g^k, the signer's
    // commitment. e needs no reduction, as g has order q.
    const ZephBigNum w = bnResult(BN_mod_mul, bnResult(BN_mod_exp, y, bigNumAt(signature, 1), p),
                                  bnResult(BN_mod_exp, g, bigNum(e), p), p);
    // The commitment is hashed at the full length of p, leading zeros included, and must give r
    // again.
    return Hash::digest(hash, NumberBytes::of(w, p.byteLength())).view() == r;
}

TEST(KcdsaPeer, OurKeysAndSignaturesStandUpToOpenSslsArithmetic) {
    for (const auto& [keyId, pBits, qBits] : {std::tuple(Kcdsa1024Has160, 1024U, 160U), {Kcdsa2048Sha1, 2048U, 256U}}) {
        const EngineKeyPair keys = engineKeyPair(keyId);
        const ZephBigNum p = bigNumAt(keys.privateKey, 0), q = bigNumAt(keys.privateKey, 1),
                         g = bigNumAt(keys.privateKey, 2);
        EXPECT_EQ(p.bitLength(), pBits);
        EXPECT_EQ(q.bitLength(), qBits);
        // p = 2qj + 1, so p / q is 2j with the remainder 1 dropped, and half of it is j, which has
        // to be prime too.
        for (const ZephBigNum& factor : {p, q, p / q / 2}) EXPECT_TRUE(bnIsPrime(factor));
        EXPECT_EQ(bnResult(BN_mod_exp, g, q, p), 1);
        // The public key is g raised to the inverse of x, so raising it to x leads back to g.
        EXPECT_EQ(bnResult(BN_mod_exp, bigNumAt(keys.publicKey, 3), bigNumAt(keys.privateKey, 3), p), g);

        onEveryCpuPath([&] {
            for (const auto& [id, hash] : {std::pair(Kcdsa1024Sha1, HashType::Sha1),
                                           {Kcdsa1024Sha1Variant, HashType::Sha1},
                                           {Kcdsa1024Sha256, HashType::Sha256},
                                           {Kcdsa2048Sha512, HashType::Sha512},
                                           {Kcdsa1024Has160, HashType::Has160}}) {
                const ByteString signature = engineSign(keys.privateKey, id, "message").bytes;
                EXPECT_TRUE(independentlyVerifies(keys.publicKey, hash, signature, "message")) << static_cast<int>(id);
            }
        });
    }
}

TEST(KcdsaPeer, NationalSamplesGiveTheirResults) {
    const char* folder = std::getenv("LARK_VECTORS_DIR");
    if (!folder) GTEST_SKIP() << "LARK_VECTORS_DIR does not name the folder of kcdsa_2048_sha256.txt";
    onEveryCpuPath([&] {
        for (const TestVector& sample : readVectors(std::string(folder) + "/kcdsa_2048_sha256.txt")) {
            const auto number = [&](const char* name) { return bigNum(sample.bytes(name)); };
            const ByteString key = derBigNums({number("P"), number("Q"), number("G"), number("Y")});
            const ByteString signature = tlv(0x30, {tlv(0x03, {hex("00"), sample.bytes("R")}), derBigNum(number("S"))});
            // Only acceptance is compared, since the samples do not say which error a bad
            // signature should give.
            EXPECT_EQ(ZCRV_VerifyData(key, Kcdsa2048Sha256, signature, sample.bytes("M")) == 0,
                      sample.text("Result") == "P")
                << sample.origin;
        }
    });
}

}  // namespace
}  // namespace Halyard::test
