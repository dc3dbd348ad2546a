#include "Platform/Process.h"

#include <unistd.h>

namespace Halyard::platform {

u32 processId() {
    return static_cast<u32>(getpid());
}

u32 threadId() {
    return static_cast<u32>(gettid());
}

}  // namespace Halyard::platform
