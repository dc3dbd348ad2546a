#pragma once

// Both give nothing when the operating system has no entropy to give.

#include "CryptoCore/bignum/ZephMontContext.h"
#include "CryptoCore/random/Random.h"

namespace Halyard {

/// A number of exactly `bits` bits, at least 2.
std::optional<ZephBigNum> zephRandomBigNum(size_t bits, RandomShape shape = {});

/// A secret drawn uniformly from 1 to m - 1.
std::optional<Residue> randomResidue(const ZephMontContext& context);

}  // namespace Halyard
