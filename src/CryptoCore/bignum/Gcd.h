#pragma once

#include "CryptoCore/bignum/ZephBigNum.h"

namespace Halyard {

/// Its time shows the lengths of the operands and their powers of two, and nothing else.
ZephBigNum zephBnGcd(const ZephBigNum& a, const ZephBigNum& b);
/// Not both operands may be zero.
ZephBigNum zephBnLcm(const ZephBigNum& a, const ZephBigNum& b);

/// Nothing when the two share a factor. Runs in constant time for an odd modulus.
std::optional<ZephBigNum> zephBnModInverse(const ZephBigNum& a, const ZephBigNum& modulus);

}  // namespace Halyard
