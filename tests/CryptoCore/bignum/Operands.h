#pragma once

#include <random>
#include <vector>

#include "CryptoCore/bignum/ZephBigNum.h"

namespace Halyard::test {

/// A repeatable series of numbers. Half of them consist of long runs of ones and zeros, which send carries and
/// quotient estimates down the paths that random numbers never reach.
class Operands {
public:
    size_t upTo(size_t limit) { return m_random() % (limit + 1); }

    ZephBigNum ofBits(size_t bits) {
        if (bits == 0) return 0;
        std::vector<Limb> limbs(limbsForBits(bits));
        const bool runs = upTo(1) == 0;
        for (size_t i = 0; i < limbs.size(); ++i) {
            const Limb choices[] = {m_random(), 0, 1, ~Limb{0}, ~Limb{0}, ~Limb{0} << upTo(63), ~Limb{0} >> upTo(63)};
            limbs[i] = choices[runs ? upTo(std::size(choices) - 1) : 0];
        }
        ZephBigNum number = ZephBigNum::fromLimbs(limbs) >> (limbs.size() * kLimbBits - bits);
        number.setBit(bits - 1);
        return number;
    }

    /// Odd moduli at and around the width of every kernel, with the extremes of each size.
    std::vector<ZephBigNum> moduli() {
        std::vector<ZephBigNum> result;
        for (const size_t bits :
             {2, 63, 64, 65, 224, 256, 257, 512, 513, 1023, 1024, 1025, 1536, 1792, 2048, 2049, 3072}) {
            const ZephBigNum top = ZephBigNum(1) << (bits - 1);
            result.insert(result.end(), {top + 1, top + top - 1, (ofBits(bits - 1) << 1) + 1});
        }
        return result;
    }

    /// The extremes below a modulus, and a few other numbers.
    std::vector<ZephBigNum> below(const ZephBigNum& m) {
        std::vector<ZephBigNum> result = {0, 1, m - 1, m - 2, m >> 1};
        for (int i = 0; i < 5; ++i) result.push_back(ofBits(m.bitLength()) % m);
        return result;
    }

private:
    std::mt19937_64 m_random;
};

}  // namespace Halyard::test
