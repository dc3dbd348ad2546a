#include "Platform/Clock.h"

namespace Halyard::platform {
namespace {

bool isInCalendar(i64 time) {
    return time >= kEarliestTime && time <= kLatestTime;
}

}  // namespace

std::optional<CivilTime> localFromTime(i64 time) {
    if (!isInCalendar(time)) return std::nullopt;
    return civilFromTime(time + utcOffset(time));
}

std::optional<i64> timeFromLocal(const CivilTime& local) {
    const i64 wallClock = timeFromCivil(local);
    if (!isInCalendar(wallClock)) return std::nullopt;

    // No zone is a day away from UTC, so these two lie on either side of any change that matters.
    const i64 before = utcOffset(wallClock - kSecondsPerDay);
    const i64 after = utcOffset(wallClock + kSecondsPerDay);
    const bool changed = utcOffset(wallClock - before) != before && utcOffset(wallClock - after) == after;
    return wallClock - (changed ? after : before);
}

}  // namespace Halyard::platform
