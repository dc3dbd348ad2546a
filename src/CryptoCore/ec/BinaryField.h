#pragma once

#include "CryptoCore/bignum/ZephBigNum.h"

namespace Halyard {

/// GF(2^m) in a polynomial basis, for m up to 255. The arithmetic runs in constant time.
class BinaryField {
public:
    /// A polynomial of degree below m: bit i is the coefficient of x^i.
    struct Element {
        std::array<Limb, 4> limbs{};

        /// The number has at most m bits.
        static Element fromNumber(const ZephBigNum& number);
        ZephBigNum toNumber() const { return ZephBigNum::fromLimbs(limbs); }
        bool isZero() const { return *this == Element(); }
        /// Exchanges the two when `mask` is all ones, and leaves them when it is zero.
        void swapIf(Limb mask, Element& other);

        Element operator+(const Element& other) const;
        bool operator==(const Element&) const = default;
    };
    static constexpr Element kOne = {{1, 0, 0, 0}};

    /// `modulus` is an irreducible trinomial or pentanomial whose second term has less than half its degree.
    explicit BinaryField(const ZephBigNum& modulus);

    size_t degree() const { return m_degree; }

    Element multiply(const Element& a, const Element& b) const;
    Element square(const Element& a) const;
    /// Zero for zero.
    Element invert(const Element& a) const;
    Element divide(const Element& a, const Element& b) const { return multiply(a, invert(b)); }
    Element squareRoot(const Element& a) const;
    /// A z with z^2 + z = a, if there is one; z + 1 is the other. For odd m.
    std::optional<Element> solveQuadratic(const Element& a) const;

private:
    using Product = std::array<Limb, 8>;

    Element reduce(Product product) const;

    size_t m_degree;
    std::array<size_t, 4> m_lowerTerms{};  ///< the other exponents of the modulus
    size_t m_lowerTermCount = 0;
};

}  // namespace Halyard
