#include "Platform/Process.h"

#include "Platform/win32/Win32.h"

namespace Halyard::platform {

u32 processId() {
    return GetCurrentProcessId();
}

u32 threadId() {
    return GetCurrentThreadId();
}

void holdAcrossFork(ForkRank, void (*)(), void (*)(), void (*)()) {}

}  // namespace Halyard::platform
