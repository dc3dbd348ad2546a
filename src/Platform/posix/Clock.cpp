#include "Platform/Clock.h"

#include <ctime>
#include <mutex>

#include "Platform/Process.h"

namespace Halyard::platform {
namespace {

// The C library locks its zone data too, but where ThreadSanitizer cannot see it. No thread of the library is inside
// tzset or localtime_r while another forks: the child finds the zone free, this lock and the C library's own alike.
ForkLock g_zoneLock;

[[maybe_unused]] const bool g_zoneWaited = (waitAcrossFork(ForkRank::Zone, g_zoneLock), true);

}  // namespace

i64 now() {
    return std::time(nullptr);
}

i64 monotonicNanoseconds() {
    timespec elapsed{};
    clock_gettime(CLOCK_MONOTONIC, &elapsed);
    return elapsed.tv_sec * kNanosecondsPerSecond + elapsed.tv_nsec;
}

i64 utcOffset(i64 time) {
    const std::lock_guard lock(g_zoneLock);
    tzset();  // localtime_r need not notice a changed zone by itself
    const time_t instant = time;
    tm local{};
    return localtime_r(&instant, &local) ? local.tm_gmtoff : 0;
}

}  // namespace Halyard::platform
