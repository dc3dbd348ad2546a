#pragma once

#include "Platform/Types.h"

namespace Halyard {

/// The tag numbers that the engine's keys and signatures use (X.690).
enum class DerTag : u32 { Integer = 2, BitString = 3, OctetString = 4, Sequence = 16 };

inline constexpr u8 kDerConstructed = 0x20;
/// In the first length octet, alone: the length is indefinite; with a count: that many length octets follow.
inline constexpr u8 kDerLongLength = 0x80;

}  // namespace Halyard
