#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>

#include "Platform/Types.h"

namespace Halyard::platform {

/// As much of `size` as one call takes: the system counts bytes in 32 bits, signed in places.
inline int chunkOf(size_t size) {
    return static_cast<int>(std::min<size_t>(size, 1U << 30));
}

}  // namespace Halyard::platform
