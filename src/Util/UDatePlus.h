#pragma once

#include <string>
#include <string_view>

#include "Platform/Calendar.h"

namespace Halyard {

/// Patterns take %Y, %m, %d, %H, %M and %S with the meaning that strftime gives them; all else stands for itself.
constexpr std::string_view kDateTimePattern = "%Y-%m-%d %H:%M:%S";

/// The fields as they are, without rolling over.
std::string civilTimeText(const CivilTime& civil, std::string_view pattern = kDateTimePattern);

/// A time value as text; empty outside the years 0 to 9999. Local time stops at the ends of that range, so the year
/// always has four digits.
std::string utcTimeText(i64 time, std::string_view pattern = kDateTimePattern);
std::string localTimeText(i64 time, std::string_view pattern = kDateTimePattern);

/// A date and time of the years 1970 to 9999. Only setTime knows of the machine's zone.
class UDatePlus : public CivilTime {
public:
    static constexpr i64 kInvalidTime = -1;

    UDatePlus() = default;
    explicit UDatePlus(const CivilTime& fields) : CivilTime(fields) {}

    /// Sets the fields to the current time in UTC.
    void setCurrentTime();
    /// Sets the fields to the local time of a time value. One outside the years covered changes nothing.
    void setTime(i64 time);
    /// The time value of the fields read as UTC, or kInvalidTime.
    i64 getTime() const;
    /// The fields as text, after rolling over those that are out of range; empty outside the years covered.
    std::string format(std::string_view pattern = kDateTimePattern) const;

    /// The time value of "year-month-day hour:minute:second" read as UTC. The results 1 to 6 are failures: the number
    /// of the first missing field, or 6 for a date outside the years covered.
    static i64 parseTime(std::string_view text);
};

}  // namespace Halyard
