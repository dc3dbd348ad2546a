/*
 * Tests the big numbers by identities and limits that need no other library. Byte conversion and
 * capacity are checked at their edges, where results that do not fit must throw instead of being
 * cut. The Montgomery kernels are called directly with a workspace built here, and their results
 * are checked by multiplying back with ordinary arithmetic. The last tests cover the modulus one
 * and a composite made to look prime.
 */
#include <gtest/gtest.h>

#include "CryptoCore/bignum/NumberBytes.h"
#include "CryptoCore/bignum/Operands.h"
#include "CryptoCore/bignum/Primes.h"
#include "CryptoCore/bignum/RandomNumbers.h"
#include "support/CpuPaths.h"
#include "support/PublicKeyEngine.h"

namespace Halyard::test {
namespace {

TEST(BigNum, ConvertsBytes) {
    EXPECT_EQ(ZephBigNum::fromBoundedBytes(hex("00 00 01")), 1);
    EXPECT_EQ(ZephBigNum::fromBoundedBytes({}), 0);
    // Zero has no bytes at all unless a width is given. A width adds zeros in front, while zeros
    // inside a number are kept in any case.
    EXPECT_EQ(NumberBytes::of(0).view(), ByteView());
    EXPECT_EQ(NumberBytes::of(0x0102, 4).view(), hex("00 00 01 02"));
    EXPECT_EQ(NumberBytes::of((ZephBigNum(0xAB) << 64) + 2).view(), hex("AB 00000000 00000002"));
}

TEST(BigNum, NeverExceedsItsCapacity) {
    const std::vector<u8> ones(801, 0xFF);
    EXPECT_THROW(ZephBigNum::fromBoundedBytes(ones), std::range_error);

    // 800 bytes of ones make 2 to the power of 6400, less one. This is a multiple of 3, so
    // dividing and multiplying back loses nothing.
    const ZephBigNum largest = ZephBigNum::fromBoundedBytes(ByteView(ones).first(800));
    EXPECT_EQ(largest / 3 * 3, largest);
    EXPECT_THROW(largest + 1, std::range_error);
    EXPECT_THROW(largest * largest, std::range_error);
    EXPECT_THROW(largest << 1, std::range_error);
    EXPECT_THROW(largest / 0, std::range_error);
    EXPECT_THROW(1 - largest, std::range_error);
    EXPECT_THROW(ZephMontContext{largest}, std::range_error);
    // Montgomery reduction needs an odd modulus, as an even one has no inverse modulo a power of
    // two.
    EXPECT_THROW(ZephMontContext{4}, std::range_error);
}

// The operands go in as they are, not through the conversion, so that their runs of ones reach the carry chains.
TEST(MontgomeryKernel, DividesTheProductByR) {
    onEveryCpuPath([] {
        Operands operands;
        for (const ZephBigNum& m : operands.moduli()) {
            const MontgomeryKernel kernel = MontgomeryKernel::choose(m.limbCount());
            const ZephBigNum r = ZephBigNum(1) << kernel.width * kLimbBits;
            // The kernels need the negative inverse of the lowest limb; subtracting from 0 wraps
            // around to it in unsigned arithmetic.
            MontgomeryKernel::Workspace work{m.limbs(), kernel.width, 0 - invertLimb(m.limbs()[0])};
            std::vector<Limb> result(kernel.width);
            // A Montgomery product is a * b / R modulo m, so multiplying the result by r must give
            // the plain product again. The result must also be fully reduced, which the congruence
            // alone would not show.
            const auto expectQuotientOf = [&](const ZephBigNum& product) {
                ASSERT_LT(ZephBigNum::fromLimbs(result), m);
                ASSERT_EQ(ZephBigNum::fromLimbs(result) * r % m, product % m) << testing::PrintToString(m);
            };

            for (const ZephBigNum& a : operands.below(m)) {
                kernel.square(result.data(), a.limbs(), work);
                expectQuotientOf(a * a);
                // The second factor may be m or more, up to r - 1. As a is below m, the product
                // stays below m * r, the sum before dividing below twice that, and the quotient
                // below 2m, so one subtraction of m is enough.
                for (const ZephBigNum& b : {r - 1, r % m, m, m - 1, operands.ofBits(m.bitLength())}) {
                    kernel.multiply(result.data(), a.limbs(), b.limbs(), work);
                    expectQuotientOf(a * b);
                }
            }
        }
    });
}

TEST(MontContext, EverythingIsZeroModuloOne) {
    const ZephMontContext mod(1);
    // Any number to the power of 0 is 1, which is 0 modulo one; a power that simply starts from 1
    // would get this wrong.
    EXPECT_EQ(mod.toNumber(mod.publicPower(mod.toResidue(5), 0)), 0);
    EXPECT_FALSE(randomResidue(mod));
}

TEST(Primes, CarmichaelNumberWithoutSmallFactorsIsComposite) {
    // (6k + 1)(12k + 1)(18k + 1) with three prime factors passes Fermat's test for every base prime to it.
    const Limb k = 1'000'000'511;
    // The construction holds only if all three factors are prime, so this is checked first.
    for (const Limb factor : {6 * k + 1, 12 * k + 1, 18 * k + 1}) {
        ASSERT_EQ(zephIsProbablePrime(factor), Primality::ProbablePrime);
    }
    // The first factor is made a ZephBigNum before multiplying, because already the product of the
    // first two, about 7.2e19, exceeds 64 bits.
    EXPECT_EQ(zephIsProbablePrime(ZephBigNum(6 * k + 1) * (12 * k + 1) * (18 * k + 1)), Primality::Composite);
}

}  // namespace
}  // namespace Halyard::test
