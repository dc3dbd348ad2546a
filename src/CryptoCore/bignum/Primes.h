#pragma once

#include "CryptoCore/bignum/ZephBigNum.h"

namespace Halyard {

enum class Primality { Composite, ProbablePrime, NoEntropy };

/// Whether one of the first 2,048 primes divides n, and is not n itself.
bool hasSmallFactor(const ZephBigNum& n);

/// Trial division, then Miller-Rabin with as many rounds as the size of n calls for. n has at most 3,072 bits.
Primality zephIsProbablePrime(const ZephBigNum& n);

/// A random prime of `bits` bits (32 to 3,072) whose two top bits are set, and which is not 1 modulo any of the small
/// odd primes. Nothing when the operating system has no entropy to give.
std::optional<ZephBigNum> zephGeneratePrime(size_t bits);

}  // namespace Halyard
