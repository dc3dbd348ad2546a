/*
 * Computes with polynomials over GF(2) held in limbs, where adding is XOR and never needs
 * reduction. Products of limbs are gathered in a double-length Product, which reduce folds below
 * x^m with the exponents the constructor collected. Inverse, square root and half-trace are chains
 * of multiply and square whose length depends on the degree alone.
 */
#include "CryptoCore/ec/BinaryField.h"

#include <algorithm>

namespace Halyard {
namespace {

using Element = BinaryField::Element;
constexpr size_t kElementLimbs = Element().limbs.size();

/// The carry-less product from ordinary ones. With only every fifth bit of each operand kept, at most 13 ones add up
/// in a column, so the carries stay in the gaps, where they are masked away.
WideLimb multiplyCarryless(Limb a, Limb b) {
    constexpr size_t kSpacing = 5;
    constexpr WideLimb kComb = [] {
        WideLimb comb = 0;
        for (size_t bit = 0; bit < 2 * kLimbBits; bit += kSpacing) comb |= WideLimb{1} << bit;
        return comb;
    }();
    const auto teeth = [](Limb limb, size_t offset) { return limb & static_cast<Limb>(kComb << offset); };

    WideLimb product = 0;
    for (size_t column = 0; column < kSpacing; ++column) {
        WideLimb sum = 0;
        for (size_t i = 0; i < kSpacing; ++i) {
            // The two offsets add up to `column` modulo 5, so all true product bits land on that
            // column's teeth: for column 1 and i = 3 both are 3, and 6 is 1 modulo 5. XOR is
            // enough, since only the parity of each tooth is kept.
            sum ^= static_cast<WideLimb>(teeth(a, i)) * teeth(b, (column + kSpacing - i) % kSpacing);
        }
        product |= sum & (kComb << column);
    }
    return product;
}

// Touches two limbs even if the upper half is zero, so both must exist.
void addAt(Limb* limbs, WideLimb value) {
    limbs[0] ^= static_cast<Limb>(value);
    limbs[1] ^= static_cast<Limb>(value >> kLimbBits);
}

}  // namespace

Element Element::fromNumber(const ZephBigNum& number) {
    Element element;
    std::copy_n(number.limbs(), kElementLimbs, element.limbs.begin());
    return element;
}

void Element::swapIf(Limb mask, Element& other) {
    for (size_t i = 0; i < kElementLimbs; ++i) {
        // Either the difference of the two limbs or zero; XORing the difference into both
        // exchanges them without a branch.
        const Limb change = mask & (limbs[i] ^ other.limbs[i]);
        limbs[i] ^= change;
        other.limbs[i] ^= change;
    }
}

Element Element::operator+(const Element& other) const {
    Element sum;
    for (size_t i = 0; i < kElementLimbs; ++i) sum.limbs[i] = limbs[i] ^ other.limbs[i];
    return sum;
}

BinaryField::BinaryField(const ZephBigNum& modulus) : m_degree(modulus.bitLength() - 1) {
    for (size_t exponent = 0; exponent < m_degree; ++exponent) {
        // For x^4 + x + 1 the degree is 4 and the exponents are 0 and 1. A fifth lower term makes
        // `at` throw.
        if (modulus.bit(exponent)) m_lowerTerms.at(m_lowerTermCount++) = exponent;
    }
}

/// x^m equals the lower terms, so what lies above x^m is folded down; after the second fold nothing is left there.
Element BinaryField::reduce(Product product) const {
    const size_t topLimb = m_degree / kLimbBits;
    const size_t topBits = m_degree % kLimbBits;
    // A product has degree 2m - 2 at most, so the first excess ends at m - 2. With lower exponents
    // of at most e < m / 2, the second excess ends at e - 2 and its folded terms at 2e - 2, below
    // m.
    for (int fold = 0; fold < 2; ++fold) {
        Element excess;
        for (size_t i = 0; i < kElementLimbs; ++i) {
            // Joining two limbs first keeps the shift valid when topBits is 0.
            const WideLimb pair = static_cast<WideLimb>(product[topLimb + i + 1]) << kLimbBits | product[topLimb + i];
            excess.limbs[i] = static_cast<Limb>(pair >> topBits);
        }
        // The excess has been copied out above, so it can be cleared here before its equivalent is
        // added lower down.
        product[topLimb] &= (Limb{1} << topBits) - 1;
        std::fill(product.begin() + topLimb + 1, product.end(), 0);

        for (const size_t exponent : std::span(m_lowerTerms).first(m_lowerTermCount)) {
            for (size_t i = 0; i < kElementLimbs; ++i) {
                addAt(&product[i + exponent / kLimbBits], static_cast<WideLimb>(excess.limbs[i])
                                                              << exponent % kLimbBits);
            }
        }
    }
    Element result;
    std::copy_n(product.begin(), kElementLimbs, result.limbs.begin());
    return result;
}

Element BinaryField::multiply(const Element& a, const Element& b) const {
    const size_t count = limbsForBits(m_degree);
    Product product{};
    for (size_t i = 0; i < count; ++i) {
        for (size_t j = 0; j < count; ++j) addAt(&product[i + j], multiplyCarryless(a.limbs[i], b.limbs[j]));
    }
    return reduce(product);
}

/// The mixed terms of a square cancel.
Element BinaryField::square(const Element& a) const {
    Product product{};
    for (size_t i = 0; i < kElementLimbs; ++i) addAt(&product[2 * i], multiplyCarryless(a.limbs[i], a.limbs[i]));
    return reduce(product);
}

/// a^(2^m - 2)
Element BinaryField::invert(const Element& a) const {
    Element result = kOne;
    // The exponent goes from n to 2(n + 1): for m = 4 it is 2, 6, 14, which is 2^4 - 2.
    for (size_t i = 1; i < m_degree; ++i) result = square(multiply(result, a));
    return result;
}

/// a^(2^(m - 1))
Element BinaryField::squareRoot(const Element& a) const {
    Element root = a;
    // Squaring m times gives back a, so stopping one short leaves its root.
    for (size_t i = 1; i < m_degree; ++i) root = square(root);
    return root;
}

/// The half-trace (IEEE 1363, A.4.7).
std::optional<Element> BinaryField::solveQuadratic(const Element& a) const {
    Element z = a;
    // For m = 5 this sums a + a^4 + a^16.
    for (size_t i = 0; i < (m_degree - 1) / 2; ++i) z = square(square(z)) + a;
    // The sum is a solution only if a has trace zero; otherwise no z exists, and this test finds
    // that out.
    if (square(z) + z != a) return std::nullopt;
    return z;
}

}  // namespace Halyard
