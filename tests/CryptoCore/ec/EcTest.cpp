/*
 * Checks the curve arithmetic at the points where general formulas break down, and the results the
 * engine reports for bad keys, signatures and peers. The curve tests call ZephCurve directly,
 * while the ECDSA and ECDH tests go through the engine and start from a valid key or signature,
 * altered in one place at a time so that the result can be put down to that change.
 */
#include <gtest/gtest.h>

#include "CryptoCore/ec/ZephCurve.h"
#include "support/Der.h"
#include "support/PublicKeyEngine.h"

namespace Halyard::test {
namespace {

using enum AlgorithmId;
using enum CurveId;

ByteString compressedPoint(const ZephCurve& curve, const ZephBigNum& x) {
    return hex("02") += NumberBytes::of(x, curve.fieldLength());
}

TEST(Curve, GroupLawHoldsAtItsEdges) {
    for (const CurveId id : {Sect163k1, C2pnb163v1, Secp160r1, Sect233k1, Sect233r1, Secp224r1}) {
        SCOPED_TRACE(static_cast<int>(id));
        const auto curve = ZephCurve::create(id);
        const EcPoint& g = curve->generator();
        EcPoint sum;
        // sum starts as the point at infinity and is advanced after each comparison. So k = 0
        // expects infinity, k = 1 adds G to infinity, and k = 2 makes pointAdd double, because
        // both of its operands are G.
        for (Limb k = 0; k < 5; ++k, sum = curve->pointAdd(sum, g)) EXPECT_EQ(curve->baseMul(k), sum);

        const EcPoint minusG = curve->baseMul(curve->order() - 1);
        EXPECT_EQ(minusG.x, g.x);
        EXPECT_TRUE(curve->pointAdd(minusG, g).isInfinity());
        EXPECT_TRUE(curve->baseMul(curve->order()).isInfinity());
        EXPECT_TRUE(curve->pointMul(3, {}).isInfinity());
        EXPECT_EQ(curve->pointAdd(g, {}), g);

        if (curve->cofactor() == 1) continue;
        // On a binary curve the negative of (x, y) is (x, x + y), so the one point with x = 0 is
        // its own negative and has order two. Curves with cofactor 1 have no such point.
        const EcPoint orderTwo = curve->decodePoint(compressedPoint(*curve, 0)).value();
        EXPECT_EQ(curve->decodePoint(curve->encodePoint(orderTwo)), orderTwo);
        EXPECT_TRUE(curve->pointAdd(orderTwo, orderTwo).isInfinity());
        // n is odd, so n(G + T) = nG + nT = T. Reducing the scalar modulo n first would turn it
        // into 0 and give infinity.
        EXPECT_EQ(curve->pointMul(curve->order(), curve->pointAdd(g, orderTwo)), orderTwo);
    }
}

TEST(Curve, RefusesBadEncodings) {
    const auto binary = ZephCurve::create(Sect163k1);
    const ByteString good(binary->encodePoint(binary->generator()));
    forEachTruncation(good, [&](ByteView part) { EXPECT_FALSE(binary->decodePoint(part)); });
    for (const size_t position : {size_t{0}, good.size() - 1}) {
        ByteString bad = good;
        bad[position] ^= 1;
        EXPECT_FALSE(binary->decodePoint(bad));
    }

    // Coordinates that would be right once reduced: y plus the field polynomial, and x = 0 plus the prime.
    ByteString unreduced = good;
    // The encoding is 04, 21 octets of x and 21 of y, so octet 22 is the top of y and 42 its last.
    // 0x08 there is x^163, and 0xC9 is x^7 + x^6 + x^3 + 1.
    unreduced[22] ^= 0x08;
    unreduced[42] ^= 0xC9;
    EXPECT_FALSE(binary->decodePoint(unreduced));
    const auto prime = ZephCurve::create(Secp160r1);
    // x = 0 does belong to a point, so the refusal of x = p, which also fits in 20 octets, can
    // only come from the range check.
    EXPECT_TRUE(prime->decodePoint(compressedPoint(*prime, 0)));
    EXPECT_FALSE(prime->decodePoint(compressedPoint(*prime, (ZephBigNum(1) << 160) - 0x80000001)));
}

TEST(Ecdsa, TellsBadKeysFromMalformedAndWrongSignatures) {
    const AlgorithmId id = EcdsaSect163k1;
    const EngineKeyPair keys = engineKeyPair(id);
    const ByteString signature = engineSign(keys.privateKey, id, "m").bytes;
    const ZephBigNum r = bigNumAt(signature, 0), s = bigNumAt(signature, 1), n = ZephCurve::create(Sect163k1)->order();
    // 3116 stands for a signature that can be read but does not verify, 3115 for one that cannot
    // be read. r + n and s + n equal the right values modulo n, so only a range check turns them
    // down.
    const std::pair<ByteString, int> cases[] = {
        {signature, 0},
        {derBigNums({0, s}), 3116},
        {derBigNums({r, 0}), 3116},
        {derBigNums({r + n, s}), 3116},
        {derBigNums({r, s + n}), 3116},
        {derBigNums({r}), 3115},
        {derReplace(signature, {0}, hex("02 01 80")), 3115},
        {derReplace(signature, {1}, tlv(0x02, {std::vector<u8>(801, 0x11)})), 3115},
        {ByteString(signature) += u8{0}, 3115},
    };
    for (const auto& [candidate, result] : cases) {
        EXPECT_EQ(ZCRV_VerifyData(keys.publicKey, id, candidate, "m"), result) << testing::PrintToString(candidate);
    }

    // A point off the curve is well-formed DER and gives 3116, unlike a truncated key, which gives
    // 1107.
    ByteString offCurve = keys.publicKey;
    offCurve[offCurve.size() - 1] ^= 1;
    EXPECT_EQ(ZCRV_VerifyData(offCurve, id, signature, "m"), 3116);
    forEachTruncation(keys.publicKey, [&](ByteView key) { EXPECT_EQ(ZCRV_VerifyData(key, id, signature, "m"), 1107); });
    forEachTruncation(keys.privateKey, [&](ByteView key) { EXPECT_EQ(engineSign(key, id, "m").result, 1107); });
    for (const ZephBigNum& d : {ZephBigNum(0), n}) {
        EXPECT_EQ(engineSign(tlv(0x04, {NumberBytes::of(d)}), id, "m").result, 1107);
    }
    EXPECT_EQ(engineSign(engineKeyPair(EcdsaSect233r1).privateKey, EcdsaSect233r1, "m", 48).result, 3103);
}

TEST(Ecdh, RefusesPeersThatWouldGiveTheKeyAway) {
    const AlgorithmId id = EcdhC2pnb163v1;
    const EngineKeyPair keys = engineKeyPair(id);
    // The multiple of this point by d is infinity for even d and the point itself for odd d, so an
    // answer would reveal the lowest bit of the key.
    const ByteString orderTwo = tlv(0x03, {hex("00"), compressedPoint(*ZephCurve::create(C2pnb163v1), 0)});
    EXPECT_EQ(engineAgree(keys.privateKey, id, orderTwo).result, 110);
    // Both fields have 163 bits, so the length of the foreign point is right and only the curve
    // equation tells it apart.
    EXPECT_EQ(engineAgree(keys.privateKey, id, engineKeyPair(EcdhSect163k1).publicKey).result, 110);
    EXPECT_EQ(engineAgree(keys.privateKey, id, keys.privateKey).result, 113);
    EXPECT_EQ(engineAgree(keys.privateKey, id, keys.publicKey, 20).result, 103);
    EXPECT_EQ(engineAgree(keys.privateKey, EcdsaC2pnb163v1, keys.publicKey).result, 105);
}

}  // namespace
}  // namespace Halyard::test
