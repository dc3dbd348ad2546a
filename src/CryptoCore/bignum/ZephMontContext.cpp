/*
 * Montgomery arithmetic modulo an odd m, with R = 2^(64 * width). Setting up a context yields R
 * and R^2 modulo m; toResidue multiplies by the second to enter Montgomery form, and toNumber
 * multiplies by a plain 1 to leave it. Products run through a Multiplier, which loops keep for
 * their whole length so that its workspace is wiped once. Secret exponents go through `power`,
 * with fixed windows and a table that is read in full, while public ones are cut into sliding
 * windows and meet in multiplyPowers.
 */
#include "CryptoCore/bignum/ZephMontContext.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <utility>

#include "CryptoCore/bignum/Gcd.h"

namespace Halyard {
namespace {

constexpr size_t kMaxWindowBits = 5;

const ZephBigNum& checked(const ZephBigNum& modulus) {
    if (!ZephMontContext::accepts(modulus)) throw std::range_error("modulus out of range");
    return modulus;
}

}  // namespace

bool Residue::operator==(const Residue& other) const {
    Limb difference = 0;
    // Covers all kMaxWidth limbs and does not stop at a difference. Equal values therefore match
    // only when both are fully reduced and hold zeros above the width in use.
    for (size_t i = 0; i < std::size(m_limbs); ++i) difference |= m_limbs[i] ^ other.m_limbs[i];
    return difference == 0;
}

/// Multiplies in place, in a workspace that is wiped once, after the last product.
class ZephMontContext::Multiplier {
public:
    // Keeps pointers into the context, which has to outlive this object. It needs only the
    // modulus, kernel and factor, so the context's constructor can use it before m_radix is
    // finished.
    explicit Multiplier(const ZephMontContext& context) : m_kernel(context.m_kernel) {
        m_work.modulus = context.m_modulus.limbs();
        m_work.width = m_kernel.width;
        m_work.factor = context.m_factor;
    }
    ~Multiplier() { wipe(m_work.product, 2 * m_work.width * sizeof(Limb)); }

    void multiply(Residue& result, const Residue& a, const Residue& b) {
        m_kernel.multiply(result.m_limbs, a.m_limbs, b.m_limbs, m_work);
    }
    void square(Residue& result, const Residue& a) { m_kernel.square(result.m_limbs, a.m_limbs, m_work); }

private:
    const MontgomeryKernel& m_kernel;
    MontgomeryKernel::Workspace m_work;
};

/// A public exponent cut into odd windows, with the power of the base that each stands for.
class ZephMontContext::SlidingWindows {
public:
    SlidingWindows(const ZephMontContext& context, const PublicPower& power) : m_bits(power.exponent.bitLength()) {
        const size_t windowBits = m_bits < 24 ? 1 : m_bits < 128 ? 3 : m_bits < 256 ? 4 : kMaxWindowBits;
        std::fill_n(m_windows, m_bits, 0);
        // A window starts at a set bit, so its value is odd. With 3-bit windows, an exponent
        // ending in 01100 puts 3 at index 2 and leaves indices 3 and 4 at zero.
        for (size_t i = 0; i < m_bits; ++i) {
            if (!power.exponent.bit(i)) continue;
            m_windows[i] = static_cast<u8>(power.exponent.bits(i, windowBits));
            i += windowBits - 1;
        }

        m_oddPowers[0] = power.base;
        if (windowBits == 1) return;
        const Residue step = context.square(power.base);
        for (size_t i = 1; i < size_t{1} << (windowBits - 1); ++i) {
            m_oddPowers[i] = context.multiply(*m_oddPowers[i - 1], step);
        }
    }

    size_t bits() const { return m_bits; }
    /// The factor for the window whose lowest bit is `index`; null when none ends there.
    const Residue* factorAt(size_t index) const {
        // Entry i holds the base to the power 2i + 1, so halving an odd window value finds its
        // entry: 5 leads to entry 2. m_windows is filled only up to m_bits, hence the first test.
        return index < m_bits && m_windows[index] != 0 ? &*m_oddPowers[m_windows[index] / 2] : nullptr;
    }

private:
    size_t m_bits;
    u8 m_windows[ZephBigNum::kMaxLimbs * kLimbBits];
    std::optional<Residue> m_oddPowers[size_t{1} << (kMaxWindowBits - 1)];
};

// Members are set in the order of their declaration, so the modulus is checked before its lowest
// limb is inverted, which takes an odd one. m_one and m_radix stay zero for the caller to fill.
ZephMontContext::ZephMontContext(const ZephBigNum& modulus, Unset)
    : m_modulus(checked(modulus)),
      m_kernel(MontgomeryKernel::choose(modulus.limbCount())),
      m_factor(0 - invertLimb(modulus.limbs()[0])) {}

ZephMontContext::ZephMontContext(const ZephBigNum& modulus) : ZephMontContext(modulus, Unset{}) {
    const size_t topBit = modulus.publicBitLength() - 1;
    if (topBit == 0) return;  // modulo 1 everything is zero

    // No division, since the modulus may be secret: double the top bit up to R, and on to R * 2^width, which six
    // Montgomery squarings take to R * 2^(64 * width).
    Residue scratch;
    // 2^topBit is below the modulus, as addInPlace needs. Modulo 13 this starts at 8, and the
    // doublings give 3, 6, 12, 11 and so on.
    m_one.m_limbs[topBit / kLimbBits] = Limb{1} << (topBit % kLimbBits);
    for (size_t bit = topBit; bit < m_kernel.width * kLimbBits; ++bit) addInPlace(m_one, m_one, scratch);
    m_radix = m_one;
    for (size_t i = 0; i < m_kernel.width; ++i) addInPlace(m_radix, m_radix, scratch);
    Multiplier multiplier(*this);
    // Squaring R * x gives R * x^2, so the exponent doubles: with a width of 4, 2^4 becomes 2^256,
    // which is R.
    for (int i = 0; i < std::countr_zero(kLimbBits); ++i) multiplier.square(m_radix, m_radix);
}

ZephMontContext ZephMontContext::forPublicModulus(const ZephBigNum& modulus) {
    ZephMontContext context(modulus, Unset{});
    const size_t rBits = context.m_kernel.width * kLimbBits;
    for (const auto& [residue, bits] : {std::pair(&context.m_one, rBits), {&context.m_radix, 2 * rBits}}) {
        ZephBigNum power;
        power.setBit(bits);
        const ZephBigNum remainder = power % modulus;
        std::copy_n(remainder.limbs(), remainder.limbCount(), residue->m_limbs);
    }
    return context;
}

Residue ZephMontContext::toResidue(const ZephBigNum& number) const {
    const size_t width = m_kernel.width;
    const size_t digits = (number.limbCount() + width - 1) / width;
    Multiplier multiplier(*this);
    Residue result;
    // Horner's rule in base R.
    for (size_t i = digits; i-- > 0;) {
        Residue digit;
        Residue scratch;
        std::copy_n(number.limbs() + i * width, std::min(width, number.limbCount() - i * width), digit.m_limbs);
        // m_radix serves twice. Here it brings a digit, which may exceed the modulus, into
        // Montgomery form; below, it multiplies the sum by R to make room for the next digit.
        multiplier.multiply(digit, digit, m_radix);
        addInPlace(result, digit, scratch);
        if (i > 0) multiplier.multiply(result, result, m_radix);
    }
    return result;
}

ZephBigNum ZephMontContext::toNumber(const Residue& a) const {
    Residue plain;
    plain.m_limbs[0] = 1;
    Multiplier(*this).multiply(plain, a, plain);
    return ZephBigNum::fromLimbs({plain.m_limbs, m_kernel.width});
}

void ZephMontContext::addInPlace(Residue& a, const Residue& b, Residue& scratch) const {
    const size_t width = m_kernel.width;
    const Limb carry = addLimbs(a.m_limbs, a.m_limbs, b.m_limbs, width);
    const Limb borrow = subtractLimbs(scratch.m_limbs, a.m_limbs, m_modulus.limbs(), width);
    // Both inputs must be below the modulus, so that one subtraction is enough. The plain sum is
    // kept only when the subtraction borrowed and the addition did not carry; a carry and a borrow
    // cancel, and the difference is right.
    selectLimbs(a.m_limbs, maskFromBit(borrow - carry), a.m_limbs, scratch.m_limbs, width);
}

Residue ZephMontContext::add(const Residue& a, const Residue& b) const {
    Residue sum = a;
    Residue scratch;
    addInPlace(sum, b, scratch);
    return sum;
}

Residue ZephMontContext::subtract(const Residue& a, const Residue& b) const {
    const size_t width = m_kernel.width;
    Residue difference;
    Residue raised;
    const Limb borrow = subtractLimbs(difference.m_limbs, a.m_limbs, b.m_limbs, width);
    // Done whether it is needed or not, and its carry is dropped because it cancels the borrow.
    // Modulo 13, 3 - 8 wraps and is raised to 8.
    addLimbs(raised.m_limbs, difference.m_limbs, m_modulus.limbs(), width);
    selectLimbs(difference.m_limbs, maskFromBit(borrow), raised.m_limbs, difference.m_limbs, width);
    return difference;
}

Residue ZephMontContext::multiply(const Residue& a, const Residue& b) const {
    Residue product;
    Multiplier(*this).multiply(product, a, b);
    return product;
}

Residue ZephMontContext::square(const Residue& a) const {
    Residue product;
    Multiplier(*this).square(product, a);
    return product;
}

std::optional<Residue> ZephMontContext::invert(const Residue& a) const {
    const std::optional<ZephBigNum> inverse = zephBnModInverse(toNumber(a), m_modulus);
    if (!inverse) return std::nullopt;
    return toResidue(*inverse);
}

/// Reads every entry, so that the cache does not show which one was wanted.
void ZephMontContext::lookUp(Residue& result, std::span<const Residue> table, Limb index) const {
    using Quad = u32 __attribute__((vector_size(16)));
    constexpr size_t kStripLimbs = 16;  // what fits the vector registers of any processor
    static_assert(MontgomeryKernel::kMaxWidth % kStripLimbs == 0);

    for (size_t start = 0; start < m_kernel.width; start += kStripLimbs) {
        Quad strip[kStripLimbs * sizeof(Limb) / sizeof(Quad)] = {};
        // Reaches zero at the wanted entry, where the mask becomes all ones: an index of 2 picks
        // the third entry. An index past the end of the table gives zero.
        Quad distance = Quad{} + static_cast<u32>(index);
        for (const Residue& entry : table) {
            const auto mask = static_cast<Quad>(distance == 0);
            distance -= 1;
#pragma GCC unroll 8
            for (size_t i = 0; i < std::size(strip); ++i) {
                Quad part;
                std::memcpy(&part, entry.m_limbs + start + 2 * i, sizeof part);
                strip[i] |= part & mask;
            }
        }
#pragma GCC unroll 8
        for (size_t i = 0; i < std::size(strip); ++i)
            std::memcpy(result.m_limbs + start + 2 * i, &strip[i], sizeof(Quad));
    }
}

Residue ZephMontContext::power(const Residue& base, const ZephBigNum& exponent, size_t exponentBits) const {
    const size_t windowBits = exponentBits <= 512 ? 4 : kMaxWindowBits;
    Multiplier multiplier(*this);

    Residue storage[size_t{1} << kMaxWindowBits] = {m_one, base};
    const std::span<Residue> powers(storage, size_t{1} << windowBits);
    for (size_t i = 2; i < powers.size(); i += 2) {
        multiplier.square(powers[i], powers[i / 2]);
        multiplier.multiply(powers[i + 1], powers[i], base);
    }

    // The lowest bit of the top window: 10 bits in windows of 4 are read at 8, 4 and 0. Exponent
    // bits above that window are not read, so the bound has to hold.
    size_t position = exponentBits == 0 ? 0 : (exponentBits - 1) / windowBits * windowBits;
    Residue result;
    Residue factor;
    lookUp(result, powers, exponent.bits(position, windowBits));
    while (position > 0) {
        position -= windowBits;
        lookUp(factor, powers, exponent.bits(position, windowBits));
        for (size_t i = 0; i < windowBits; ++i) multiplier.square(result, result);
        // A window of zero multiplies by entry 0, which is one, so the sequence of operations does
        // not show it.
        multiplier.multiply(result, result, factor);
    }
    return result;
}

Residue ZephMontContext::publicPower(const Residue& base, const ZephBigNum& exponent) const {
    const SlidingWindows powers[] = {{*this, {base, exponent}}};
    return multiplyPowers(powers);
}

Residue ZephMontContext::publicPowerProduct(const PublicPower& first, const PublicPower& second) const {
    const SlidingWindows powers[] = {{*this, first}, {*this, second}};
    return multiplyPowers(powers);
}

ZephBigNum ZephMontContext::publicPower(const ZephBigNum& base, const ZephBigNum& exponent) const {
    if (base.limbCount() > m_kernel.width) throw std::range_error("base out of range");
    // Handled apart because `exponent - 1` would throw.
    if (exponent.isZero()) return toNumber(m_one);
    // For an exponent of 65,537 this raises to 65,536, which takes 16 squarings, and leaves one
    // product with the base.
    Residue result = publicPower(toResidue(base), exponent - 1);
    Residue plainBase;
    std::copy_n(base.limbs(), base.limbCount(), plainBase.m_limbs);
    Multiplier(*this).multiply(result, result, plainBase);
    return ZephBigNum::fromLimbs({result.m_limbs, m_kernel.width});
}

/// One chain of squarings serves all the exponents.
Residue ZephMontContext::multiplyPowers(std::span<const SlidingWindows> powers) const {
    size_t bits = 0;
    for (const SlidingWindows& windows : powers) bits = std::max(bits, windows.bits());

    Multiplier multiplier(*this);
    std::optional<Residue> result;
    // A factor that joins at `index` is squared `index` more times. For exponents 5 and 2 in
    // one-bit windows the result runs through a, a^2 * b and a^5 * b^2.
    for (size_t index = bits; index-- > 0;) {
        if (result) multiplier.square(*result, *result);
        for (const SlidingWindows& windows : powers) {
            const Residue* factor = windows.factorAt(index);
            if (!factor) continue;
            if (result) {
                multiplier.multiply(*result, *result, *factor);
            } else {
                result = *factor;
            }
        }
    }
    // Still empty when all the exponents are zero.
    return result.value_or(m_one);
}

}  // namespace Halyard
