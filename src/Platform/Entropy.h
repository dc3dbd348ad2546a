#pragma once

#include "Platform/Types.h"

namespace Halyard::platform {

/// Fills the buffer from the operating system's cryptographic generator. After false it must not be used.
[[nodiscard]] bool secureRandom(u8* buffer, size_t size);

}  // namespace Halyard::platform
