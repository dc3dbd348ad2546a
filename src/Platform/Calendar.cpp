/*
 * Converts between calendar fields and seconds since 1970 through a single count of months from
 * January of year 0. firstDayOf turns such a count into days, and the conversions rest on it, so a
 * month out of range or a negative year needs no special case.
 */
#include "Platform/Calendar.h"

namespace Halyard {
namespace {

constexpr int kMonthsPerYear = 12;
constexpr i64 kDaysPer400Years = 146'097;
constexpr i64 kEpochYear = 1970;

constexpr i64 floorDivide(i64 value, i64 divisor) {
    // Division in C++ cuts towards zero, so a negative remainder takes one more off: -1 by 4 gives
    // -1, not 0. The divisor must be positive.
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

constexpr i64 leapYearsThrough(i64 year) {
    return floorDivide(year, 4) - floorDivide(year, 100) + floorDivide(year, 400);
}

/// Days from 1970-01-01 to the first of a month, which is counted from January of year 0.
constexpr i64 firstDayOf(i64 monthCount) {
    constexpr int kDaysBefore[kMonthsPerYear] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const i64 year = floorDivide(monthCount, kMonthsPerYear);
    const i64 month = monthCount - year * kMonthsPerYear;
    // A leap day counts from March on, so January and February look at the year before. For
    // 2000-03-01 that is 485 - 477 = 8 leap days, and 30 * 365 + 8 + 59 = 11017.
    const i64 leapDays = leapYearsThrough(month < 2 ? year - 1 : year) - leapYearsThrough(kEpochYear - 1);
    return (year - kEpochYear) * 365 + leapDays + kDaysBefore[month];
}

constexpr i64 countMonths(i64 year, i64 month) {
    return year * kMonthsPerYear + month - 1;
}

}  // namespace

int daysInMonth(int year, int month) {
    const i64 monthCount = countMonths(year, month);
    return static_cast<int>(firstDayOf(monthCount + 1) - firstDayOf(monthCount));
}

i64 timeFromCivil(const CivilTime& civil) {
    const i64 days = firstDayOf(countMonths(civil.year, civil.month)) + civil.day - 1;
    return days * kSecondsPerDay + civil.hour * kSecondsPerHour + civil.minute * kSecondsPerMinute + civil.second;
}

CivilTime civilFromTime(i64 time) {
    // Time -1 gives day -1 and second 86399. The extra month in the estimate below lets the loop
    // step down only: here from January 1970 to December 1969, day 31.
    const i64 days = floorDivide(time, kSecondsPerDay);
    const i64 seconds = time - days * kSecondsPerDay;

    // The mean length of a month gives an estimate that is at most one month off.
    i64 monthCount = countMonths(kEpochYear, 1) + floorDivide(days * 400 * kMonthsPerYear, kDaysPer400Years) + 1;
    while (firstDayOf(monthCount) > days) --monthCount;

    const i64 year = floorDivide(monthCount, kMonthsPerYear);
    return {.year = static_cast<int>(year),
            .month = static_cast<int>(monthCount - year * kMonthsPerYear + 1),
            .day = static_cast<int>(days - firstDayOf(monthCount) + 1),
            .hour = static_cast<int>(seconds / kSecondsPerHour),
            .minute = static_cast<int>(seconds % kSecondsPerHour / kSecondsPerMinute),
            .second = static_cast<int>(seconds % kSecondsPerMinute)};
}

}  // namespace Halyard
