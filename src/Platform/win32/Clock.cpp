#include "Platform/Clock.h"

#include <ctime>

#include "Platform/win32/Win32.h"

namespace Halyard::platform {

i64 now() {
    return std::time(nullptr);
}

i64 monotonicNanoseconds() {
    LARGE_INTEGER ticks{};
    LARGE_INTEGER perSecond{};
    QueryPerformanceCounter(&ticks);
    QueryPerformanceFrequency(&perSecond);
    return ticks.QuadPart / perSecond.QuadPart * kNanosecondsPerSecond +
           ticks.QuadPart % perSecond.QuadPart * kNanosecondsPerSecond / perSecond.QuadPart;
}

// The C runtime stops at the year 3000 and applies today's rule to every year; the system does neither.
i64 utcOffset(i64 time) {
    constexpr int kFirstWholeYear = 1602;
    const i64 instant = std::max(time, timeFromCivil({.year = kFirstWholeYear, .month = 1, .day = 1}));
    const CivilTime civil = civilFromTime(instant);
    const auto word = [](int field) { return static_cast<WORD>(field); };
    const SYSTEMTIME utc{.wYear = word(civil.year),
                         .wMonth = word(civil.month),
                         .wDay = word(civil.day),
                         .wHour = word(civil.hour),
                         .wMinute = word(civil.minute),
                         .wSecond = word(civil.second)};

    TIME_ZONE_INFORMATION rule{};
    const bool hasOwnRule = GetTimeZoneInformationForYear(utc.wYear, nullptr, &rule);
    SYSTEMTIME local{};
    if (!SystemTimeToTzSpecificLocalTime(hasOwnRule ? &rule : nullptr, &utc, &local)) return 0;
    return timeFromCivil({local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond}) - instant;
}

}  // namespace Halyard::platform
