#pragma once

#include "Platform/Types.h"

namespace Halyard {

constexpr i64 kNanosecondsPerSecond = 1'000'000'000;
constexpr i64 kSecondsPerMinute = 60;
constexpr i64 kSecondsPerHour = 60 * kSecondsPerMinute;
constexpr i64 kSecondsPerDay = 24 * kSecondsPerHour;

/// The time values (seconds since 1970-01-01 UTC) of 0000-01-01 00:00:00 and 9999-12-31 23:59:59.
constexpr i64 kEarliestTime = -62'167'219'200;
constexpr i64 kLatestTime = 253'402'300'799;

/// A date and time of the proleptic Gregorian calendar, in no particular zone. Months and days count from 1.
struct CivilTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

/// For a month of 1 to 12.
int daysInMonth(int year, int month);

/// The time value of the fields read as UTC. A field outside its range rolls over: month 13 is next January.
i64 timeFromCivil(const CivilTime& civil);

/// The UTC fields of a time value whose year fits an int.
CivilTime civilFromTime(i64 time);

}  // namespace Halyard
