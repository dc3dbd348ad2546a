/*
 * Tests KCDSA from the inside: the fixture decodes the engine's private key, which lets it work
 * out the secret nonce of any signature and examine how nonces are spread and what the commitment
 * looked like. The other tests alter one field of a good key, signature or parameter set and
 * expect a particular result. All signatures are over the message "m", which sign, verify and
 * nonceOf must keep in common.
 */
#include <gtest/gtest.h>

#include "CryptoCore/bignum/Gcd.h"
#include "CryptoCore/bignum/NumberBytes.h"
#include "CryptoCore/bignum/Primes.h"
#include "CryptoCore/bignum/ZephMontContext.h"
#include "CryptoCore/kcdsa/ZephKcdsaKey.h"
#include "support/Der.h"
#include "support/PublicKeyEngine.h"

namespace Halyard::test {
namespace {

using enum AlgorithmId;

class Kcdsa : public testing::Test {
protected:
    // GoogleTest builds a new fixture for every test, so the pair is a static local and generated
    // only once. Being static also lets lambdas without a capture use it.
    static const EngineKeyPair& keys() {
        static const EngineKeyPair pair = engineKeyPair(Kcdsa1024Sha1);
        return pair;
    }
    static ByteString sign(AlgorithmId id = Kcdsa1024Sha1) { return engineSign(keys().privateKey, id, "m").bytes; }
    static int verify(ByteView signature, AlgorithmId id = Kcdsa1024Sha1) {
        return ZCRV_VerifyData(keys().publicKey, id, signature, "m");
    }

    /// k = s / x + (r xor H) mod q
    ZephBigNum nonceOf(ByteView signature) const {
        Digest e = Hash(HashType::Sha1).update(NumberBytes::of(key.y, 64)).update("m").finish();
        // Read as a number, r loses its leading zeros. Padding it back to the digest's length
        // keeps the octets of both aligned for the XOR.
        const NumberBytes r = NumberBytes::of(bigNumAt(signature, 0), e.size());
        for (size_t i = 0; i < e.size(); ++i) e[i] ^= r.view()[i];
        return (bigNumAt(signature, 1) * zephBnModInverse(key.x, q).value() + bigNum(e)) % q;
    }

    const ZephKcdsaKey key = ZephKcdsaKey::decodePrivate(keys().privateKey).value();
    // References into key, which therefore has to be declared first: members are initialized in
    // the order of their declaration.
    const ZephBigNum &p = key.domain.p, &q = key.domain.q, &g = key.domain.g;
};

TEST_F(Kcdsa, DrawsNoncesAndKeysFromTheWholeRange) {
    constexpr int kDraws = 800;
    std::array<int, 8> nonces{}, secrets{};
    for (int i = 0; i < kDraws; ++i) {
        // k * 8 / q is the eighth of the range that k falls into, 0 to 7. A k of q or more would
        // give at least 8 and make at() throw, and nonces from only the lower half would leave
        // counters 4 to 7 at zero.
        ++nonces.at((nonceOf(sign()) * 8 / q).limbs()[0]);
        ++secrets.at((ZephKcdsaKey::generate(key.domain).value().x * 8 / q).limbs()[0]);
    }
    for (const auto& counts : {nonces, secrets}) {
        // Each count is expected to be 100, with a deviation of sqrt(800 * 1/8 * 7/8), about 9.4.
        for (const int count : counts) EXPECT_NEAR(count, kDraws / 8, 65);  // seven standard deviations
    }
}

TEST_F(Kcdsa, VariantDiffersOnlyWhenTheCommitmentIsShort) {
    const ZephMontContext modP(p);
    const auto isShort = [&](ByteView signature) {
        // Recomputes the commitment g^k mod p from the recovered nonce. It is short when its top
        // octet is zero, which happens for one signature in 128 to 256, so the search below ends
        // soon.
        return modP.toNumber(modP.publicPower(modP.toResidue(g), nonceOf(signature))).byteLength() < p.byteLength();
    };
    ByteString signature = sign();
    while (!isShort(signature)) signature = sign();
    EXPECT_EQ(verify(signature), 0);
    EXPECT_EQ(verify(signature, Kcdsa1024Sha1Variant), 3116);

    for (int i = 0; i < 1000; ++i) ASSERT_EQ(verify(sign(Kcdsa1024Sha1Variant), Kcdsa1024Sha1Variant), 0);
}

TEST_F(Kcdsa, TellsMalformedSignaturesFromWrongOnes) {
    const ByteString signature = sign();
    const ByteString r(ByteView(derContents(derAt(signature, {0}))).from(1));
    const ZephBigNum s = bigNumAt(signature, 1);
    const std::vector<u8> oversized(801, 0x11);
    // 3116 means readable but wrong, 3115 malformed. s + q equals s modulo q, and the two
    // lengthened values of r still contain the right octets, so range and length must be checked
    // as such. The 801 octets are one more than DerReader accepts.
    const std::pair<ByteString, int> cases[] = {
        {signature, 0},
        {derReplace(signature, {1}, derBigNum(0)), 3116},
        {derReplace(signature, {1}, derBigNum(s + 1)), 3116},
        {derReplace(signature, {1}, derBigNum(s + q)), 3116},
        {derReplace(signature, {0}, tlv(0x03, {hex("00 01"), r})), 3116},
        {derReplace(signature, {0}, tlv(0x03, {hex("00"), r, hex("01")})), 3116},
        {derReplace(signature, {0}, derBigNum(bigNum(r))), 3115},
        {derReplace(signature, {0}, tlv(0x03, {hex("00"), oversized})), 3115},
        {derReplace(signature, {1}, tlv(0x02, {oversized})), 3115},
        {derReplace(signature, {1}, hex("02 01 FF")), 3115},
        {ByteString(signature) += u8{0}, 3115},
    };
    for (const auto& [candidate, result] : cases)
        EXPECT_EQ(verify(candidate), result) << testing::PrintToString(candidate);
    forEachTruncation(signature, [](ByteView part) { EXPECT_EQ(verify(part), 3115); });
    EXPECT_EQ(engineSign(keys().privateKey, Kcdsa1024Sha256, "m", 46).result, 3103);
}

TEST_F(Kcdsa, RefusesUnsoundKeys) {
    const ByteString signature = sign();
    // The signature is a good one, so the result can only be due to the key.
    const auto expectRefusal = [&](ByteView publicKey) {
        EXPECT_EQ(ZCRV_VerifyData(publicKey, Kcdsa1024Sha1, signature, "m"), 1107);
    };
    for (size_t field = 0; field < 4; ++field) {
        expectRefusal(derReplace(keys().publicKey, {field}, tlv(0x02, {std::vector<u8>(2000, 0x11)})));
        expectRefusal(derReplace(keys().publicKey, {field}, derBigNum(field == 0 ? p + 1 : p)));
    }
    expectRefusal(derBigNums({p, q + 1, g, key.y}));
    expectRefusal(derBigNum(key.y) += ByteString::zeros(400));
    expectRefusal(ByteString(keys().publicKey) += hex("05 00"));
    forEachTruncation(keys().publicKey, expectRefusal);
    forEachTruncation(keys().privateKey,
                      [](ByteView part) { ASSERT_EQ(engineSign(part, Kcdsa1024Sha1, "m").result, 1107); });
}

TEST_F(Kcdsa, SigningEndsWhateverTheKey) {
    // Three keys that could keep a signer drawing nonces: x = q is zero modulo q, q = 1 leaves no
    // nonce from 1 to q - 1, and with g = 1 the commitment is 1 whatever the nonce. Each call must
    // return with an error.
    EXPECT_EQ(engineSign(derBigNums({p, q, g, q, key.y}), Kcdsa1024Sha1, "m").result, 1107);
    EXPECT_EQ(engineSign(derBigNums({p, 1, g, key.x, key.y}), Kcdsa1024Sha1, "m").result, 1107);
    EXPECT_EQ(engineSign(derBigNums({p, q, 1, key.x, key.y}), Kcdsa1024Sha1Variant, "m").result, 3110);
}

TEST_F(Kcdsa, MakesKeysOnlyOverValidGivenParameters) {
    const EngineKeyPair given = engineKeyPair(KcdsaGivenDomain, derBigNums({p, q, g}));
    EXPECT_EQ(given.publicKey, derBigNums({p, q, g, bigNumAt(given.privateKey, 4)}));
    EXPECT_EQ(
        ZCRV_VerifyData(given.publicKey, Kcdsa1024Sha1, engineSign(given.privateKey, Kcdsa1024Sha1, "m").bytes, "m"),
        0);

    // Parameters as for DSA, where (p - 1) / 2q is not prime.
    ZephBigNum cofactor = ZephBigNum(1) << 300;
    while (zephIsProbablePrime(cofactor * q + 1) != Primality::ProbablePrime) cofactor = cofactor + 4;
    // The cofactor starts at 2^300 and grows by 4, so it remains a multiple of four and (p - 1) /
    // 2q, half of it, is even.
    const ZephMontContext dsa(cofactor * q + 1);
    const KcdsaDomain tinyOrder = KcdsaDomain::generate(512, 159).value();

    // Some entries fail a single rule. g + p equals g modulo p but is out of range; (p - 1) / 2 is
    // a multiple of q, so g raised to it is still 1, but it is not prime; and 2^cofactor raised to
    // q is 2^(p - 1) = 1, which leaves only the cofactor to object to.
    const KcdsaDomain invalid[] = {
        {p, q, 1},
        {p, q, g + 1},
        {p, q, g + p},
        {p + 1, q, g},
        {p, (p - 1) >> 1, g},
        {3, 1, 2},
        {0, 0, 0},
        {p << 3000, q, g},
        tinyOrder,
        {dsa.modulus(), q, dsa.toNumber(dsa.publicPower(dsa.toResidue(2), cofactor))},
    };
    for (const KcdsaDomain& domain : invalid) {
        EXPECT_EQ(engineKeyPair(KcdsaGivenDomain, derBigNums({domain.p, domain.q, domain.g})).result, 101);
    }
    EXPECT_EQ(engineKeyPair(KcdsaGivenDomain).result, 113);
    // A public key has four numbers where the parameters have three.
    EXPECT_EQ(engineKeyPair(KcdsaGivenDomain, keys().publicKey).result, 113);
}

}  // namespace
}  // namespace Halyard::test
