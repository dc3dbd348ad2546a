#pragma once

#include "CryptoCore/bignum/MontgomeryKernel.h"
#include "CryptoCore/bignum/ZephBigNum.h"

namespace Halyard {

/// A number modulo m in Montgomery form, which means something only to the context that made it. It starts as zero and
/// wipes itself; its operations run in constant time.
class Residue {
public:
    Residue() = default;
    Residue(const Residue&) = default;
    Residue& operator=(const Residue&) = default;
    ~Residue() { wipe(m_limbs); }

    bool isZero() const { return *this == Residue(); }
    bool operator==(const Residue& other) const;
    /// Takes the other value when `mask` is all ones, and keeps its own when it is zero.
    void assignIf(Limb mask, const Residue& other) {
        selectLimbs(m_limbs, mask, other.m_limbs, m_limbs, MontgomeryKernel::kMaxWidth);
    }

private:
    friend class ZephMontContext;

    Limb m_limbs[MontgomeryKernel::kMaxWidth] = {};
};

/// Arithmetic modulo an odd number. Unless a function has "public" in its name, its time and the addresses it touches
/// depend only on the lengths of its operands and of the modulus, so all of them may be secret.
class ZephMontContext {
public:
    static constexpr size_t kMaxModulusBits = MontgomeryKernel::kMaxWidth * kLimbBits;

    struct PublicPower {
        const Residue& base;
        const ZephBigNum& exponent;
    };

    /// Whether the arithmetic takes this modulus. That it is odd, and its length, are public.
    static bool accepts(const ZephBigNum& modulus) {
        return declassified(modulus.limbs()[0] & 1) != 0 && modulus.publicBitLength() <= kMaxModulusBits;
    }

    /// Throws std::range_error for a modulus that `accepts` refuses.
    explicit ZephMontContext(const ZephBigNum& modulus);
    /// The same for a modulus that anyone may know, such as that of a public key: it sets up faster, by divisions
    /// whose time depends on the modulus.
    static ZephMontContext forPublicModulus(const ZephBigNum& modulus);

    const ZephBigNum& modulus() const { return m_modulus; }
    const Residue& one() const { return m_one; }

    /// Reduces a number of any size.
    Residue toResidue(const ZephBigNum& number) const;
    ZephBigNum toNumber(const Residue& a) const;

    Residue add(const Residue& a, const Residue& b) const;
    Residue subtract(const Residue& a, const Residue& b) const;
    Residue negate(const Residue& a) const { return subtract({}, a); }
    Residue multiply(const Residue& a, const Residue& b) const;
    Residue square(const Residue& a) const;
    /// Nothing when `a` shares a factor with the modulus.
    std::optional<Residue> invert(const Residue& a) const;

    /// `exponentBits` is a public bound on the size of the exponent; the work is the same for all below it.
    Residue power(const Residue& base, const ZephBigNum& exponent, size_t exponentBits) const;
    /// Faster, but its time gives the exponent away (not the base).
    Residue publicPower(const Residue& base, const ZephBigNum& exponent) const;
    /// The same for a number of at most the modulus's limbs, as a number: the last multiplication, by the base as it
    /// stands rather than in Montgomery form, also takes the result out of that form.
    ZephBigNum publicPower(const ZephBigNum& base, const ZephBigNum& exponent) const;
    /// The product of two such powers, for little more than the price of one.
    Residue publicPowerProduct(const PublicPower& first, const PublicPower& second) const;

private:
    class Multiplier;
    struct Unset {};
    class SlidingWindows;

    ZephMontContext(const ZephBigNum& modulus, Unset);
    void addInPlace(Residue& a, const Residue& b, Residue& scratch) const;
    void lookUp(Residue& result, std::span<const Residue> table, Limb index) const;
    Residue multiplyPowers(std::span<const SlidingWindows> powers) const;

    ZephBigNum m_modulus;
    MontgomeryKernel m_kernel;
    Limb m_factor;
    Residue m_one;    ///< R mod m
    Residue m_radix;  ///< R^2 mod m, the Montgomery form of R
};

}  // namespace Halyard
