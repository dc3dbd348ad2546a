#include "Util/UDatePlus.h"

#include <gtest/gtest.h>

#include "Platform/Clock.h"

namespace Halyard::test {
namespace {

TEST(UDatePlus, ParsesTextAsUtc) {
    const std::pair<const char*, i64> cases[] = {
        {"2016-01-20 00:00:00", 1'453'248'000},
        {" 2015--13 20::0x:zero 0", 1'453'248'000},
        {"9999-12-31 23:59:59", kLatestTime},
        {"", 1},
        {"2016-01-20", 4},
        {"2016-01-20T12:30:45", 6},
        {"1969-12-31 23:59:59", 6},
        {"9999-12-31 23:59:60", 6},
        {"99999999999999-1-1 0:0:0", 6},
    };
    for (const auto& [text, time] : cases) EXPECT_EQ(UDatePlus::parseTime(text), time) << text;
}

TEST(UDatePlus, RollsOverAndKeepsToItsYears) {
    const UDatePlus date({2023, 13, 32, 24, 5, 9});
    EXPECT_EQ(date.format(), "2024-02-02 00:05:09");
    EXPECT_EQ(date.format("%Y년 %m월 %d일 %"), "2024년 02월 02일 %");

    UDatePlus old({1950, 1, 1});
    old.setTime(-1);
    EXPECT_EQ(old.year, 1950);
    EXPECT_EQ(old.getTime(), -1);
    EXPECT_EQ(old.format(), "");

    EXPECT_EQ(utcTimeText(kEarliestTime), "0000-01-01 00:00:00");
    EXPECT_EQ(utcTimeText(kLatestTime + 1), "");
}

TEST(UDatePlus, CurrentTimeIsUtc) {
    const i64 before = platform::now();
    UDatePlus date;
    date.setCurrentTime();
    EXPECT_GE(date.getTime(), before);
    EXPECT_LE(date.getTime(), platform::now());
}

}  // namespace
}  // namespace Halyard::test
