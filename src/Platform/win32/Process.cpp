#include "Platform/Process.h"

#include "Platform/win32/Win32.h"

namespace Halyard::platform {

u32 processId() {
    return GetCurrentProcessId();
}

u32 threadId() {
    return GetCurrentThreadId();
}

u64 forkGeneration() {
    return 0;
}

void waitAcrossFork(ForkRank, ForkLock&) {}

int openFileLock(const std::function<int()>& open) {
    return open();
}

void closeFileLock(int, u64) {}

}  // namespace Halyard::platform
