#pragma once

#include <optional>

#include "CryptoCore/AlgorithmId.h"
#include "CryptoCore/Buffers.h"

namespace Halyard {

/// Pads the last block, of which `used` bytes (less than all) are data. Returns the length to encrypt, or nothing for
/// an unknown type or when random bytes cannot be had.
std::optional<size_t> zephAddPadding(MutableBytes block, size_t used, PaddingType type);

/// Checks the padding at the end of `tail` in constant time and zeroes it. Returns the length of what is left, or
/// nothing for a wrong padding. The types that cannot be told from data stay.
std::optional<size_t> zephStripPadding(MutableBytes tail, size_t blockLength, PaddingType type);

}  // namespace Halyard
