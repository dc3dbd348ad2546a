#pragma once

// Every generator may be called from any thread. Each returns false when the operating system has no entropy to give;
// the output must not be used then.

#include "CryptoCore/Buffers.h"

namespace Halyard {

/// Bytes from the process-wide pool. Every call mixes in fresh entropy, so forked processes part ways at once.
[[nodiscard]] bool zephPoolRandom(MutableBytes output);

/// The generator of FIPS 186-2, appendix 3.1, keyed and seeded from the pool.
[[nodiscard]] bool zephFipsRandom(MutableBytes output);

/// A generator built on DES, seeded from the pool.
[[nodiscard]] bool zephDesRandom(MutableBytes output);

struct RandomShape {
    bool twoTopBits = false;  ///< the product of two such numbers has the sum of their sizes
    bool odd = false;
};

/// A big-endian number of exactly `bits` bits (at least 2) from the pool, in the first (bits + 7) / 8 bytes.
[[nodiscard]] bool zephRandomBits(MutableBytes output, size_t bits, RandomShape shape = {});

}  // namespace Halyard
