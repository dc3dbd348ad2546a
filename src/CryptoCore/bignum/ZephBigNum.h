#pragma once

#include <array>
#include <compare>
#include <optional>
#include <span>

#include "CryptoCore/bignum/Limbs.h"
#include "Platform/SecureMemory.h"

namespace Halyard {

/// A natural number of at most 6,400 bits that never allocates and wipes itself.
///
/// Outside input enters through the DER reader, which refuses what does not fit. A result that is negative or does not
/// fit, and a division by zero, are faults of the caller and throw std::range_error.
///
/// Sums, differences, products and conversions take a time that depends only on the lengths of their operands.
/// Comparison and division do not: compute with secrets in a ZephMontContext. The length in limbs counts as public,
/// which for a secret below a modulus shows only the rare zero limb at its top.
class ZephBigNum {
public:
    static constexpr size_t kMaxLimbs = 100;
    static constexpr size_t kMaxBytes = kMaxLimbs * sizeof(Limb);
    struct Division;

    ZephBigNum() = default;
    ZephBigNum(Limb value) : m_limbs{value}, m_size(value != 0) {}
    ZephBigNum(const ZephBigNum&) = default;
    ZephBigNum& operator=(const ZephBigNum&) = default;
    ~ZephBigNum() { wipe(m_limbs); }

    /// Big-endian, from at most kMaxBytes bytes.
    static ZephBigNum fromBoundedBytes(ByteView bytes);
    static ZephBigNum fromLimbs(std::span<const Limb> limbs);
    /// Fills `out` with the number modulo 256^size, big-endian, in a time that depends on that size alone.
    void toBytes(std::span<u8> out) const;

    /// All kMaxLimbs limbs, least significant first; those from `limbCount` on are zero.
    const Limb* limbs() const { return m_limbs.data(); }
    size_t limbCount() const { return m_size; }
    size_t bitLength() const;
    /// The bit length, counted without a branch on the limbs and then made public: for a modulus, whose length the
    /// arithmetic does not hide even where the modulus is secret.
    size_t publicBitLength() const;
    size_t byteLength() const { return (bitLength() + 7) / 8; }
    /// The exponent of the largest power of two that divides the number; 0 for zero.
    size_t trailingZeros() const;
    bool isZero() const { return m_size == 0; }
    bool isOdd() const { return (m_limbs[0] & 1) != 0; }
    bool bit(size_t index) const { return bits(index, 1) != 0; }
    /// `count` bits (fewer than 64) from bit `index` upwards.
    Limb bits(size_t index, size_t count) const;
    void setBit(size_t index);

    Division dividedBy(const ZephBigNum& divisor) const;
    Limb modLimb(Limb divisor) const;

    friend ZephBigNum operator+(const ZephBigNum& a, const ZephBigNum& b);
    friend ZephBigNum operator-(const ZephBigNum& a, const ZephBigNum& b);
    friend ZephBigNum operator*(const ZephBigNum& a, const ZephBigNum& b);
    friend ZephBigNum operator/(const ZephBigNum& a, const ZephBigNum& b);
    friend ZephBigNum operator%(const ZephBigNum& a, const ZephBigNum& b);
    friend ZephBigNum operator<<(const ZephBigNum& a, size_t shift);
    friend ZephBigNum operator>>(const ZephBigNum& a, size_t shift);
    friend std::strong_ordering operator<=>(const ZephBigNum& a, const ZephBigNum& b);
    friend bool operator==(const ZephBigNum& a, const ZephBigNum& b) { return std::is_eq(a <=> b); }

private:
    /// Sets the size of a result that occupies at most `bound` limbs.
    void normalise(size_t bound);

    std::array<Limb, kMaxLimbs + 1> m_limbs{};  // the spare limb takes a carry before the size is checked
    size_t m_size = 0;
};

struct ZephBigNum::Division {
    ZephBigNum quotient;
    ZephBigNum remainder;
};

}  // namespace Halyard
