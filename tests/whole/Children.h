#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

namespace Halyard::test {

/// Long enough for a loaded machine under the sanitizers; a child that waits on itself in a fork handler never ends.
inline constexpr long kHangMs = 20'000;

inline long nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000 + now.tv_nsec / 1'000'000;
}

/// Waits for `child` up to kHangMs after `start`, and kills it past that: its exit code, 128 and the signal that ended
/// it, or -1 when it hung.
inline int reap(pid_t child, long start = nowMs()) {
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (nowMs() - start > kHangMs) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        usleep(200);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace Halyard::test
