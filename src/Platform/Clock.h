#pragma once

#include <optional>

#include "Platform/Calendar.h"

namespace Halyard::platform {

/// Seconds since 1970-01-01 UTC.
i64 now();

/// Nanoseconds since some fixed moment, on a clock that is never set.
i64 monotonicNanoseconds();

/// How many seconds the machine's zone is ahead of UTC at `time`, by the rule in force at that time.
i64 utcOffset(i64 time);

/// The local fields of a time value; nothing outside kEarliestTime..kLatestTime.
std::optional<CivilTime> localFromTime(i64 time);

/// The time value of local fields, which roll over as in timeFromCivil; nothing outside the years 0 to 9999.
/// A time that the clocks repeat or skip is read with the offset in force before the change.
std::optional<i64> timeFromLocal(const CivilTime& local);

}  // namespace Halyard::platform
