#include "Platform/Clock.h"

#include <ctime>
#include <mutex>

namespace Halyard::platform {

i64 now() {
    return std::time(nullptr);
}

i64 monotonicNanoseconds() {
    timespec elapsed{};
    clock_gettime(CLOCK_MONOTONIC, &elapsed);
    return elapsed.tv_sec * kNanosecondsPerSecond + elapsed.tv_nsec;
}

i64 utcOffset(i64 time) {
    // The C library locks its zone data too, but where ThreadSanitizer cannot see it.
    static std::mutex zoneMutex;
    const std::lock_guard lock(zoneMutex);
    tzset();  // localtime_r need not notice a changed zone by itself
    const time_t instant = time;
    tm local{};
    return localtime_r(&instant, &local) ? local.tm_gmtoff : 0;
}

}  // namespace Halyard::platform
