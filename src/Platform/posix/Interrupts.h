#pragma once

#include <cerrno>

namespace Halyard::platform {

/// Repeats a system call for as long as a signal handler of the host program cuts it short.
template <class SystemCall>
auto retryInterrupted(SystemCall call) {
    auto result = call();
    while (result < 0 && errno == EINTR) result = call();
    return result;
}

}  // namespace Halyard::platform
