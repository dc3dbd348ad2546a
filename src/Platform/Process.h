#pragma once

#include "Platform/Types.h"

namespace Halyard::platform {

/// The numbers by which the operating system knows the calling process and thread. Never cached: a fork shows.
u32 processId();
u32 threadId();

}  // namespace Halyard::platform
