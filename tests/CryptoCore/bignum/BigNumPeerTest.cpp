/*
 * Checks the big number code against OpenSSL on operands of many sizes. Each operation is computed
 * by both sides and compared as plain numbers, so Montgomery residues are converted back first.
 * Modular arithmetic and powers are repeated on each CPU path. The ASSERT macros end a test at the
 * first difference, which keeps a broken carry from flooding the output.
 */
#include <gtest/gtest.h>

#include "CryptoCore/bignum/Gcd.h"
#include "CryptoCore/bignum/Operands.h"
#include "CryptoCore/bignum/Primes.h"
#include "CryptoCore/bignum/ZephMontContext.h"
#include "support/CpuPaths.h"
#include "support/PublicKeyEngine.h"
#include "support/peers/BigNumbers.h"

namespace Halyard::test {
namespace {

TEST(BigNumPeer, ArithmeticAgreesWithOpenSsl) {
    Operands operands;
    for (int i = 0; i < 20000; ++i) {
        // The limits keep results within 6400 bits, the 800 bytes a ZephBigNum can hold. With
        // 3200, a has at most 6399 bits, which leaves room for the carry of a + b, and both b * c
        // and c << shift stay within twice 3200.
        const size_t limit = i % 2 ? 300 : 3200;
        const ZephBigNum a = operands.ofBits(operands.upTo(2 * limit - 1));
        // At least one bit is asked for, because b is the divisor below.
        const ZephBigNum b = operands.ofBits(1 + operands.upTo(limit - 1));
        const ZephBigNum c = operands.ofBits(operands.upTo(limit));
        const int shift = static_cast<int>(operands.upTo(limit));
        const Bn quotient, remainder, left, right;
        requireLibcrypto(BN_div(quotient, remainder, Bn(a), Bn(b), bnContext()) && BN_lshift(left, Bn(c), shift) &&
                         BN_rshift(right, Bn(a), shift));

        ASSERT_EQ(a + b, bnResult(BN_add, a, b));
        // Numbers have no sign and a negative difference throws, so the smaller is taken from the
        // larger.
        ASSERT_EQ(std::max(a, b) - std::min(a, b), bnResult(BN_sub, a, b));
        ASSERT_EQ(b * c, bnResult(BN_mul, b, c));
        ASSERT_EQ(a / b, quotient.value());
        ASSERT_EQ(a % b, remainder.value());
        // Setting the lowest bit keeps the divisor from being zero.
        ASSERT_EQ(a.modLimb(b.limbs()[0] | 1), BN_mod_word(Bn(a), b.limbs()[0] | 1));
        ASSERT_EQ(c << shift, left.value());
        ASSERT_EQ(a >> shift, right.value());
        ASSERT_EQ(a < b, BN_cmp(Bn(a), Bn(b)) < 0);
        ASSERT_EQ(a.bitLength(), static_cast<size_t>(BN_num_bits(Bn(a))));
    }
}

TEST(BigNumPeer, GcdAndInverseAgreeWithOpenSsl) {
    Operands operands;
    for (int i = 0; i < 2000; ++i) {
        // One round in twenty uses long numbers. 3072 bits each keep the product a * m at 6144
        // bits or less, below the capacity.
        const size_t limit = i % 20 ? 260 : 3072;
        const ZephBigNum a = operands.ofBits(operands.upTo(limit));
        const ZephBigNum m = operands.ofBits(2 + operands.upTo(limit - 2));
        const ZephBigNum gcd = bnResult(BN_gcd, a, m);
        ASSERT_EQ(zephBnGcd(a, m), gcd);
        ASSERT_EQ(zephBnLcm(a, m) * gcd, a * m);
        // An inverse exists only if the gcd is 1. OpenSSL is asked only in that case, since
        // BN_mod_inverse reports an error otherwise.
        ASSERT_EQ(zephBnModInverse(a, m), gcd == 1 ? std::optional(bnResult(BN_mod_inverse, a, m)) : std::nullopt);
    }
}

TEST(BigNumPeer, ModularArithmeticAgreesWithOpenSsl) {
    onEveryCpuPath([] {
        Operands operands;
        for (const ZephBigNum& m : operands.moduli()) {
            SCOPED_TRACE(testing::PrintToString(m));
            const ZephMontContext mod(m);
            // If the first draw is 0, the number has the full 6400 bits; otherwise the second draw
            // shortens it. Either way it can be much longer than the modulus, so toResidue has to
            // reduce it properly.
            const ZephBigNum huge = operands.ofBits(6400 - operands.upTo(1) * operands.upTo(6000));
            ASSERT_EQ(mod.toNumber(mod.toResidue(huge)), bnResult(BN_nnmod, huge, m));

            const std::vector<ZephBigNum> values = operands.below(m);
            for (const ZephBigNum& a : values) {
                const Residue x = mod.toResidue(a);
                ASSERT_EQ(mod.toNumber(mod.square(x)), bnResult(BN_mod_sqr, a, m));
                for (const ZephBigNum& b : values) {
                    const Residue y = mod.toResidue(b);
                    ASSERT_EQ(mod.toNumber(mod.add(x, y)), bnResult(BN_mod_add, a, b, m));
                    ASSERT_EQ(mod.toNumber(mod.subtract(x, y)), bnResult(BN_mod_sub, a, b, m));
                    ASSERT_EQ(mod.toNumber(mod.multiply(x, y)), bnResult(BN_mod_mul, a, b, m));
                }
            }
        }
    });
}

TEST(BigNumPeer, PowersAgreeWithOpenSslForEveryWindowSize) {
    onEveryCpuPath([] {
        Operands operands;
        for (const ZephBigNum& m : operands.moduli()) {
            const ZephMontContext mod(m);
            const ZephMontContext publicMod = ZephMontContext::forPublicModulus(m);
            for (const size_t bits : {0, 1, 23, 24, 128, 256, 513}) {
                // Numbers as long as the modulus may exceed it, so the powers also start from
                // bases that are not yet reduced.
                const ZephBigNum a = operands.ofBits(m.bitLength()), b = operands.ofBits(operands.upTo(m.bitLength()));
                const ZephBigNum e = operands.ofBits(bits), f = operands.ofBits(operands.upTo(100));
                const ZephBigNum expected = bnResult(BN_mod_exp, a, e, m);
                const Residue x = mod.toResidue(a);
                // The same power is computed in four ways: power is told the length of the
                // exponent, publicPower gets only its value, publicMod takes a plain number
                // instead of a residue, and the product joins two powers in one call.
                ASSERT_EQ(mod.toNumber(mod.power(x, e, bits)), expected);
                ASSERT_EQ(mod.toNumber(mod.publicPower(x, e)), expected);
                ASSERT_EQ(publicMod.publicPower(a, e), expected);
                ASSERT_EQ(mod.toNumber(mod.publicPowerProduct({x, e}, {mod.toResidue(b), f})),
                          bnResult(BN_mod_mul, expected, bnResult(BN_mod_exp, b, f, m), m));
            }
        }
    });
}

TEST(BigNumPeer, PrimalityAgreesWithOpenSsl) {
    // From zero, across the end of the small primes, and around the first composite that has no small factor.
    for (const ZephBigNum& start :
         {ZephBigNum(0), ZephBigNum(17500), ZephBigNum(17881 * 17881 - 500), ZephBigNum(1) << 128}) {
        // The third range passes 17881 * 17881 = 319730161 after 500 steps. Dividing by primes up
        // to 17863 finds no factor there, so the test that follows the division has to recognise
        // it.
        for (ZephBigNum n = start; n < start + 1000; n = n + 1) {
            ASSERT_EQ(zephIsProbablePrime(n) == Primality::ProbablePrime, bnIsPrime(n)) << testing::PrintToString(n);
        }
    }
}

TEST(BigNumPeer, GeneratedPrimesHaveTheirShape) {
    for (const size_t bits : {32, 257, 512}) {
        const ZephBigNum prime = zephGeneratePrime(bits).value();
        EXPECT_TRUE(bnIsPrime(prime));
        // The two highest bits are set, so the length is exact and the product of two such primes
        // has full length too: 0.75 * 0.75 is still above one half.
        EXPECT_EQ(prime >> (bits - 2), 3);
        // A remainder of 0 would mean a small factor in the prime, a remainder of 1 one in the
        // prime less one. Neither may occur for odd divisors up to 17863.
        for (Limb odd = 3; odd <= 17863; odd += 2) ASSERT_GT(prime.modLimb(odd), 1U) << odd;
    }
}

}  // namespace
}  // namespace Halyard::test
