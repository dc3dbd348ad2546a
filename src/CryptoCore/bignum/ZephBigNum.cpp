/*
 * Arithmetic on natural numbers held in a fixed array of 64-bit limbs, least significant first.
 * The operators build their result in a fresh zeroed array and then have normalise find its size,
 * which is also where a carry into the spare limb is refused. The loops lean on two facts: the
 * limbs from m_size upwards are zero, and the limb just below m_size is not. Division scales both
 * operands until the divisor's top bit is set, then takes one quotient limb at a time from the
 * top.
 */
#include "CryptoCore/bignum/ZephBigNum.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace Halyard {
namespace {

void require(bool inRange) {
    if (!inRange) throw std::range_error("big number out of range");
}

WideLimb join(Limb high, Limb low) {
    return static_cast<WideLimb>(high) << kLimbBits | low;
}

/// Writes `count` + 1 limbs; `shift` is below 64.
void shiftLimbsLeft(Limb* result, const Limb* a, size_t count, size_t shift) {
    Limb below = 0;
    for (size_t i = 0; i <= count; ++i) {
        const Limb limb = i < count ? a[i] : 0;
        // The upper half of the shifted pair is the limb moved up, with the top bits of the one
        // below filled in. Taking it from the pair also works for a shift of 0.
        result[i] = static_cast<Limb>(join(limb, below) << shift >> kLimbBits);
        below = limb;
    }
}

/// One step of long division (Knuth, TAOCP 4.3.1, algorithm D): takes the largest multiple of `divisor`, whose top bit
/// is set, from the `count` + 1 limbs of `window`, and returns the factor. `count` is at least 1.
Limb takeQuotientLimb(Limb* window, const Limb* divisor, size_t count) {
    const Limb top = divisor[count - 1];
    // The window must be below divisor * 2^64, so window[count] is at most `top`. When they are
    // equal the quotient would not fit a limb, and the largest limb stands in for it.
    Limb factor = window[count] == top ? ~Limb{0} : static_cast<Limb>(join(window[count], window[count - 1]) / top);

    Limb borrow = 0;
    for (size_t i = 0; i < count; ++i) {
        const WideLimb product = static_cast<WideLimb>(divisor[i]) * factor + borrow;
        // The comparison needs window[i] as it was before the subtraction. The sum cannot
        // overflow: when the upper half of the product is all ones, its lower half is zero.
        borrow = static_cast<Limb>(product >> kLimbBits) + (window[i] < static_cast<Limb>(product));
        window[i] -= static_cast<Limb>(product);
    }
    // Zero if the factor was right. Otherwise it wraps, and the carries from adding the divisor
    // back return it to zero, which dividedBy relies on for its remainder.
    window[count] -= borrow;

    // The estimate is at most 2 too large, which leaves the window negative.
    for (; window[count] != 0; --factor) window[count] += addLimbs(window, window, divisor, count);
    return factor;
}

}  // namespace

ZephBigNum ZephBigNum::fromBoundedBytes(ByteView bytes) {
    require(bytes.size() <= kMaxBytes);
    ZephBigNum result;
    size_t count = 0;
    for (; !bytes.empty(); ++count) {
        const ByteView group = bytes.last(sizeof(Limb));
        Limb limb = 0;
        for (const u8 byte : group) limb = limb << 8 | byte;
        result.m_limbs[count] = limb;
        bytes = bytes.first(bytes.size() - group.size());
    }
    result.normalise(count);
    return result;
}

ZephBigNum ZephBigNum::fromLimbs(std::span<const Limb> limbs) {
    require(limbs.size() <= kMaxLimbs);
    ZephBigNum result;
    std::copy(limbs.begin(), limbs.end(), result.m_limbs.begin());
    result.normalise(limbs.size());
    return result;
}

void ZephBigNum::toBytes(std::span<u8> out) const {
    for (size_t i = 0; i < out.size(); ++i) {
        const Limb limb = i < kMaxBytes ? m_limbs[i / sizeof(Limb)] : 0;
        out[out.size() - 1 - i] = static_cast<u8>(limb >> (i % sizeof(Limb) * 8));
    }
}

size_t ZephBigNum::bitLength() const {
    return isZero() ? 0 : m_size * kLimbBits - std::countl_zero(m_limbs[m_size - 1]);
}

size_t ZephBigNum::publicBitLength() const {
    if (isZero()) return 0;
    Limb top = m_limbs[m_size - 1];
    Limb bits = 0;
    // Binary search for the highest set bit, with the same steps whatever the limb holds. For a
    // top limb of 5 only the half of 2 finds a bit above it, so `bits` ends at 2 and the length is
    // 3.
    for (Limb half = kLimbBits / 2; half > 0; half /= 2) {
        const Limb upper = ~maskIfZero(top >> half);  // all ones when the top half holds the highest set bit
        bits += upper & half;
        top = selectLimb(upper, top >> half, top);
    }
    return (m_size - 1) * kLimbBits + declassified(bits) + 1;
}

size_t ZephBigNum::trailingZeros() const {
    for (size_t i = 0; i < m_size; ++i) {
        if (m_limbs[i] != 0) return i * kLimbBits + std::countr_zero(m_limbs[i]);
    }
    return 0;
}

Limb ZephBigNum::bits(size_t index, size_t count) const {
    const size_t limb = index / kLimbBits;
    if (limb >= kMaxLimbs) return 0;
    // Two neighbouring limbs cover a field that crosses a boundary: 4 bits from index 62 take two
    // from limb 0 and two from limb 1. The last limb's neighbour is the spare one, which is zero.
    return static_cast<Limb>(join(m_limbs[limb + 1], m_limbs[limb]) >> (index % kLimbBits)) & ((Limb{1} << count) - 1);
}

void ZephBigNum::setBit(size_t index) {
    const size_t limb = index / kLimbBits;
    require(limb < kMaxLimbs);
    m_limbs[limb] |= Limb{1} << (index % kLimbBits);
    m_size = std::max(m_size, limb + 1);
}

ZephBigNum::Division ZephBigNum::dividedBy(const ZephBigNum& divisor) const {
    require(!divisor.isZero());
    // Past this point m_size is at least `count`, so the number of quotient limbs cannot wrap.
    if (*this < divisor) return {0, *this};

    const size_t count = divisor.m_size;
    // Scaling both operands alike leaves the quotient as it is and scales the remainder. For 57 /
    // 10 the shift is 60: the single step takes away 5 * (10 << 60), and the 7 << 60 left over is
    // shifted back to 7.
    const size_t shift = count * kLimbBits - divisor.bitLength();
    const ZephBigNum scaledDivisor = divisor << shift;
    ZephBigNum rest;
    shiftLimbsLeft(rest.m_limbs.data(), limbs(), m_size, shift);

    ZephBigNum quotient;
    for (size_t i = m_size - count + 1; i-- > 0;) {
        quotient.m_limbs[i] = takeQuotientLimb(&rest.m_limbs[i], scaledDivisor.limbs(), count);
    }
    quotient.normalise(m_size - count + 1);
    rest.normalise(count);
    return {quotient, rest >> shift};
}

Limb ZephBigNum::modLimb(Limb divisor) const {
    require(divisor != 0);
    Limb remainder = 0;
    for (size_t i = m_size; i-- > 0;) remainder = static_cast<Limb>(join(remainder, m_limbs[i]) % divisor);
    return remainder;
}

void ZephBigNum::normalise(size_t bound) {
    Limb size = 0;
    // Keeps the position after the last limb that is not zero, without stopping early: limbs 7, 0,
    // 5, 0 give 3.
    for (size_t i = 0; i < bound; ++i) size = selectLimb(maskIfZero(m_limbs[i]), size, i + 1);
    m_size = declassified(size);
    if (bound > kMaxLimbs) require(m_size <= kMaxLimbs);
}

ZephBigNum operator+(const ZephBigNum& a, const ZephBigNum& b) {
    const size_t count = std::max(a.m_size, b.m_size);
    ZephBigNum sum;
    sum.m_limbs[count] = addLimbs(sum.m_limbs.data(), a.limbs(), b.limbs(), count);
    sum.normalise(count + 1);
    return sum;
}

ZephBigNum operator-(const ZephBigNum& a, const ZephBigNum& b) {
    const size_t count = std::max(a.m_size, b.m_size);
    ZephBigNum difference;
    require(subtractLimbs(difference.m_limbs.data(), a.limbs(), b.limbs(), count) == 0);
    difference.normalise(count);
    return difference;
}

ZephBigNum operator*(const ZephBigNum& a, const ZephBigNum& b) {
    ZephBigNum product;
    // Sizes that add up to 101 may pass, since the top limb can still turn out zero; normalise
    // decides.
    require(a.m_size + b.m_size <= product.m_limbs.size());
    for (size_t i = 0; i < b.m_size; ++i) {
        // Row i ends one limb above the row before it, so its carry lands where no earlier row has
        // written.
        product.m_limbs[i + a.m_size] = addProduct(&product.m_limbs[i], a.limbs(), b.m_limbs[i], a.m_size);
    }
    product.normalise(a.m_size + b.m_size);
    return product;
}

ZephBigNum operator/(const ZephBigNum& a, const ZephBigNum& b) {
    return a.dividedBy(b).quotient;
}

ZephBigNum operator%(const ZephBigNum& a, const ZephBigNum& b) {
    return a.dividedBy(b).remainder;
}

ZephBigNum operator<<(const ZephBigNum& a, size_t shift) {
    const size_t skipped = shift / kLimbBits;
    require(a.m_size + skipped <= ZephBigNum::kMaxLimbs);
    ZephBigNum result;
    shiftLimbsLeft(&result.m_limbs[skipped], a.limbs(), a.m_size, shift % kLimbBits);
    result.normalise(a.m_size + skipped + 1);
    return result;
}

ZephBigNum operator>>(const ZephBigNum& a, size_t shift) {
    // Clamped so that a shift past the top gives zero and the bound for normalise cannot wrap.
    const size_t skipped = std::min(shift / kLimbBits, a.m_size);
    ZephBigNum result;
    for (size_t i = skipped; i < a.m_size; ++i) {
        result.m_limbs[i - skipped] = static_cast<Limb>(join(a.m_limbs[i + 1], a.m_limbs[i]) >> (shift % kLimbBits));
    }
    result.normalise(a.m_size - skipped);
    return result;
}

std::strong_ordering operator<=>(const ZephBigNum& a, const ZephBigNum& b) {
    for (size_t i = std::max(a.m_size, b.m_size); i-- > 0;) {
        if (a.m_limbs[i] != b.m_limbs[i]) return a.m_limbs[i] <=> b.m_limbs[i];
    }
    return std::strong_ordering::equal;
}

}  // namespace Halyard
