/*
 * Compares the time functions with the C library's gmtime_r, timegm, localtime_r and strftime over
 * a spread of times and zones. The zone comes from the TZ variable, which a ScopedEnv sets for as
 * long as the comparisons run. Changes of the clocks and the last covered second are checked
 * against fixed texts instead.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "Platform/Calendar.h"
#include "Platform/Clock.h"
#include "Util/UDatePlus.h"
#include "support/ScopedEnv.h"

namespace Halyard::test {
namespace {

std::string peerText(const tm& fields) {
    char text[32];
    return {text, strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &fields)};
}

// tm counts years from 1900 and months from 0, so 124 and 1 become 2024 and 2.
CivilTime fieldsOf(const tm& fields) {
    return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec};
}

// A failed ASSERT returns from this function alone, so the caller wraps it in
// ASSERT_NO_FATAL_FAILURE to stop its loop.
void expectAgreementAt(time_t time) {
    tm utc{};
    gmtime_r(&time, &utc);
    ASSERT_EQ(timeFromCivil(fieldsOf(utc)), timegm(&utc));
    ASSERT_EQ(utcTimeText(time), peerText(utc));

    tm local{};
    localtime_r(&time, &local);
    ASSERT_EQ(localTimeText(time), peerText(local));
    // Compares texts rather than times: a local time that occurs twice may come back as the other
    // of its two instants, which reads the same.
    ASSERT_EQ(localTimeText(platform::timeFromLocal(fieldsOf(local)).value()), peerText(local));
}

TEST(UDatePlusPeer, AgreesWithTheCLibraryInEveryZone) {
    constexpr i64 kYear2040 = 2'208'988'800;
    for (const char* zone : {"UTC", "Asia/Seoul", "America/New_York", "Europe/Berlin", "Australia/Lord_Howe"}) {
        const ScopedEnv scope("TZ", zone);
        SCOPED_TRACE(zone);
        // Steps are about eight days up to 2040 and three years after; neither is a whole number
        // of days, so the time of day shifts too. Ending a day early keeps local years within four
        // digits.
        for (i64 time = 0; time < kLatestTime - kSecondsPerDay; time += time < kYear2040 ? 700'001 : 100'000'007) {
            ASSERT_NO_FATAL_FAILURE(expectAgreementAt(time));
        }
    }
}

TEST(UDatePlusPeer, ReadsLocalTimeAroundAChangeOfTheClocks) {
    const ScopedEnv scope("TZ", "America/New_York");
    const auto utcOf = [](CivilTime local) { return utcTimeText(platform::timeFromLocal(local).value()); };
    EXPECT_EQ(utcOf({2024, 3, 10, 1, 59, 59}), "2024-03-10 06:59:59");
    // 02:30 does not exist on this day; taken at the winter offset of five hours it gives 07:30
    // UTC.
    EXPECT_EQ(utcOf({2024, 3, 10, 2, 30}), "2024-03-10 07:30:00");  // skipped
    EXPECT_EQ(utcOf({2024, 3, 10, 3}), "2024-03-10 07:00:00");
    // The first of the two instants is chosen, at four hours behind UTC; the second would be
    // 06:30.
    EXPECT_EQ(utcOf({2024, 11, 3, 1, 30}), "2024-11-03 05:30:00");  // repeated
    EXPECT_EQ(utcOf({2024, 11, 3, 2}), "2024-11-03 07:00:00");
}

TEST(UDatePlusPeer, NoExpiryKeepsAFourDigitYear) {
    const ScopedEnv scope("TZ", "Asia/Seoul");
    // Nine hours ahead of UTC this instant would fall in the year 10000, so the text stays at the
    // last second of 9999.
    EXPECT_EQ(localTimeText(kLatestTime), "9999-12-31 23:59:59");
}

}  // namespace
}  // namespace Halyard::test
