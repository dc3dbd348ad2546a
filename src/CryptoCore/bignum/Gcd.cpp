// The division steps of Bernstein and Yang, "Fast constant-time gcd computation and modular inversion" (2019).

#include "CryptoCore/bignum/Gcd.h"

#include <algorithm>

namespace Halyard {
namespace {

using Accumulator = __int128_t;

/// Steps are taken this many at a time on the lowest digits alone; the numbers are held in digits of as many bits, so
/// that the division which follows is a move.
constexpr size_t kDigitBits = 62;
constexpr Limb kDigitMask = (Limb{1} << kDigitBits) - 1;

/// A signed number: the top digit carries the sign, and the others are not negative.
class Digits {
public:
    Digits(const ZephBigNum& number, size_t count) : m_count(count) {
        for (size_t i = 0; i < count; ++i) m_digits[i] = static_cast<i64>(number.bits(i * kDigitBits, kDigitBits));
    }
    Digits(const Digits&) = delete;
    Digits& operator=(const Digits&) = delete;
    ~Digits() { wipe(m_digits, m_count * sizeof(i64)); }

    size_t count() const { return m_count; }
    i64& operator[](size_t index) { return m_digits[index]; }
    i64 operator[](size_t index) const { return m_digits[index]; }

    Limb maskIfNegative() const { return maskFromBit(static_cast<Limb>(m_digits[m_count - 1]) >> (kLimbBits - 1)); }

    void negateIf(Limb mask) {
        rewrite([&](size_t i) { return (static_cast<Limb>(m_digits[i]) ^ mask) - mask; });
    }

    void addIfNegative(const Digits& other) {
        const Limb mask = maskIfNegative();
        rewrite([&](size_t i) { return static_cast<Limb>(m_digits[i]) + (static_cast<Limb>(other[i]) & mask); });
    }

    /// The value must not be negative.
    ZephBigNum toNumber() const {
        Limb limbs[ZephBigNum::kMaxLimbs + 3] = {};
        for (size_t i = 0; i < m_count; ++i) {
            const WideLimb shifted = static_cast<WideLimb>(m_digits[i]) << (i * kDigitBits % kLimbBits);
            limbs[i * kDigitBits / kLimbBits] |= static_cast<Limb>(shifted);
            limbs[i * kDigitBits / kLimbBits + 1] |= static_cast<Limb>(shifted >> kLimbBits);
        }
        const size_t limbCount = std::min(limbsForBits(m_count * kDigitBits), ZephBigNum::kMaxLimbs);
        ZephBigNum number = ZephBigNum::fromLimbs({limbs, limbCount});
        wipe(limbs);
        return number;
    }

private:
    /// Replaces each digit by the signed value that `digitAt` gives, and carries what is too much.
    template <class DigitAt>
    void rewrite(DigitAt digitAt) {
        i64 carry = 0;
        for (size_t i = 0; i + 1 < m_count; ++i) {
            carry += static_cast<i64>(digitAt(i));
            m_digits[i] = carry & static_cast<i64>(kDigitMask);
            carry >>= kDigitBits;
        }
        m_digits[m_count - 1] = carry + static_cast<i64>(digitAt(m_count - 1));
    }

    i64 m_digits[ZephBigNum::kMaxLimbs * kLimbBits / kDigitBits + 1];
    size_t m_count;
};

/// What a batch of steps does: f becomes (u f + v g) / 2^62, and g becomes (q f + r g) / 2^62.
struct Transition {
    i64 u, v, q, r;
};

/// A step halves g, after adding f if g is odd; but if delta is positive too, (f, g) becomes (g, (g - f) / 2).
Transition takeSteps(Limb& delta, Limb f, Limb g) {
    Limb u = 1, v = 0, q = 0, r = 1;
    for (size_t step = 0; step < kDigitBits; ++step) {
        const Limb odd = maskFromBit(g & 1);
        const Limb positive = maskFromBit((0 - delta) >> (kLimbBits - 1));
        const Limb exchange = odd & positive;
        const auto combine = [&](Limb& first, Limb& second) {
            second += ((first ^ positive) - positive) & odd;
            first += second & exchange;
        };
        combine(f, g);
        combine(u, q);
        combine(v, r);
        delta = (delta ^ exchange) - exchange + 1;
        g >>= 1;
        u <<= 1;
        v <<= 1;
    }
    return {static_cast<i64>(u), static_cast<i64>(v), static_cast<i64>(q), static_cast<i64>(r)};
}

/// Applies a transition to x and y. `extra(i)` gives digit i of two terms that make the divisions exact.
template <class Extra>
void apply(const Transition& t, Digits& x, Digits& y, Extra extra) {
    Accumulator newX = 0;
    Accumulator newY = 0;
    for (size_t i = 0; i < x.count(); ++i) {
        const auto [extraX, extraY] = extra(i);
        newX += Accumulator{t.u} * x[i] + Accumulator{t.v} * y[i] + extraX;
        newY += Accumulator{t.q} * x[i] + Accumulator{t.r} * y[i] + extraY;
        if (i > 0) {
            x[i - 1] = static_cast<i64>(newX & kDigitMask);
            y[i - 1] = static_cast<i64>(newY & kDigitMask);
        }
        newX >>= kDigitBits;
        newY >>= kDigitBits;
    }
    x[x.count() - 1] = static_cast<i64>(newX);
    y[y.count() - 1] = static_cast<i64>(newY);
}

/// The same modulo an odd number, for x and y that are and stay between -modulus and modulus.
void applyModulo(const Transition& t, Digits& x, Digits& y, const Digits& modulus, Limb modulusInverse) {
    const auto multipleToClear = [&](Limb a, Limb b) {
        return -static_cast<i64>((a * x[0] + b * y[0]) * modulusInverse & kDigitMask);
    };
    const i64 forX = multipleToClear(t.u, t.v);
    const i64 forY = multipleToClear(t.q, t.r);
    apply(t, x, y, [&](size_t i) { return std::pair(Accumulator{forX} * modulus[i], Accumulator{forY} * modulus[i]); });
    x.addIfNegative(modulus);
    y.addIfNegative(modulus);
}

struct ExtendedGcd {
    ZephBigNum gcd;
    ZephBigNum factor;  ///< factor * a = gcd, modulo the odd number and below it
};

ExtendedGcd extendedGcd(const ZephBigNum& a, const ZephBigNum& odd) {
    const size_t bits = std::max(a.limbCount(), odd.limbCount()) * kLimbBits;
    const size_t count = bits / kDigitBits + 1;
    const size_t enoughSteps = (49 * bits + 57) / 17;  // theorem 11.2 of the paper
    const Digits modulus(odd, count);
    const Limb modulusInverse = invertLimb(odd.limbs()[0]);

    // Throughout, f = d * a and g = e * a modulo the odd number. In the end g is zero and f the gcd or its negative.
    Digits f(odd, count), g(a, count), d(0, count), e(1, count);
    Limb delta = 1;
    for (size_t steps = 0; steps < enoughSteps; steps += kDigitBits) {
        const Transition transition = takeSteps(delta, f[0], g[0]);
        apply(transition, f, g, [](size_t) { return std::pair(0, 0); });
        applyModulo(transition, d, e, modulus, modulusInverse);
    }
    const Limb negative = f.maskIfNegative();
    f.negateIf(negative);
    d.negateIf(negative);
    d.addIfNegative(modulus);
    return {f.toNumber(), d.toNumber()};
}

/// Whether there is an inverse is no secret: the caller gives up, or draws again.
bool isOne(const ZephBigNum& number) {
    Limb difference = number.limbs()[0] ^ 1;
    for (size_t i = 1; i < number.limbCount(); ++i) difference |= number.limbs()[i];
    return declassified(difference == 0);
}

std::optional<ZephBigNum> inverseModuloOdd(const ZephBigNum& a, const ZephBigNum& odd) {
    if (odd == 1) return 0;
    const ExtendedGcd result = extendedGcd(a, odd);
    if (!isOne(result.gcd)) return std::nullopt;
    return result.factor;
}

}  // namespace

ZephBigNum zephBnGcd(const ZephBigNum& a, const ZephBigNum& b) {
    if (a.isZero() || b.isZero()) return a + b;
    return extendedGcd(a, b >> b.trailingZeros()).gcd << std::min(a.trailingZeros(), b.trailingZeros());
}

ZephBigNum zephBnLcm(const ZephBigNum& a, const ZephBigNum& b) {
    return a / zephBnGcd(a, b) * b;
}

std::optional<ZephBigNum> zephBnModInverse(const ZephBigNum& a, const ZephBigNum& modulus) {
    if (modulus.isOdd()) return inverseModuloOdd(a, modulus);
    if (modulus.isZero() || !a.isOdd()) return std::nullopt;

    // Change places: if modulus * t = 1 modulo a, then a divides 1 + modulus * (a - t).
    const std::optional<ZephBigNum> t = inverseModuloOdd(modulus, a);
    if (!t) return std::nullopt;
    return (modulus * (a - *t) + 1) / a % modulus;
}

}  // namespace Halyard
