#pragma once

#include "Platform/Types.h"

// Rows of limbs, least significant first. Everything here takes a time that depends on the counts alone, and a result
// may be the same row as an operand.

namespace Halyard {

using Limb = u64;
using WideLimb = __uint128_t;
constexpr size_t kLimbBits = 64;

constexpr size_t limbsForBits(size_t bits) {
    return (bits + kLimbBits - 1) / kLimbBits;
}

/// All ones for 1, zero for 0. The optimiser cannot see that there are only two values, so it makes no branch of them.
inline Limb maskFromBit(Limb bit) {
    Limb mask = 0 - bit;
    asm("" : "+r"(mask));
    return mask;
}

inline Limb maskIfZero(Limb value) {
    return maskFromBit((~value & (value - 1)) >> (kLimbBits - 1));
}

inline Limb maskIfEqual(Limb a, Limb b) {
    return maskIfZero(a ^ b);
}

inline Limb selectLimb(Limb mask, Limb ifSet, Limb ifClear) {
    return ifClear ^ (mask & (ifSet ^ ifClear));
}

inline void selectLimbs(Limb* result, Limb mask, const Limb* ifSet, const Limb* ifClear, size_t count) {
    for (size_t i = 0; i < count; ++i) result[i] = selectLimb(mask, ifSet[i], ifClear[i]);
}

/// Returns the carry.
inline Limb addLimbs(Limb* sum, const Limb* a, const Limb* b, size_t count) {
    Limb carry = 0;
    for (size_t i = 0; i < count; ++i) {
        const Limb partial = a[i] + carry;
        const Limb total = partial + b[i];
        carry = static_cast<Limb>(partial < carry) + static_cast<Limb>(total < partial);
        sum[i] = total;
    }
    return carry;
}

/// Returns the borrow.
inline Limb subtractLimbs(Limb* difference, const Limb* a, const Limb* b, size_t count) {
    Limb borrow = 0;
    for (size_t i = 0; i < count; ++i) {
        const Limb partial = a[i] - b[i];
        const Limb total = partial - borrow;
        borrow = static_cast<Limb>(a[i] < b[i]) + static_cast<Limb>(partial < borrow);
        difference[i] = total;
    }
    return borrow;
}

/// sum += a * factor; returns the limb carried out.
inline Limb addProduct(Limb* sum, const Limb* a, Limb factor, size_t count) {
    Limb carry = 0;
    for (size_t i = 0; i < count; ++i) {
        const WideLimb total = static_cast<WideLimb>(a[i]) * factor + sum[i] + carry;
        sum[i] = static_cast<Limb>(total);
        carry = static_cast<Limb>(total >> kLimbBits);
    }
    return carry;
}

/// The inverse of an odd limb modulo 2^64, by Newton's iteration: each step doubles the bits that are right.
constexpr Limb invertLimb(Limb odd) {
    Limb inverse = odd;
    for (size_t rightBits = 3; rightBits < kLimbBits; rightBits *= 2) inverse *= 2 - odd * inverse;
    return inverse;
}

}  // namespace Halyard
