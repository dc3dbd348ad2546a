/*
 * Checks the formatting of times against fixed texts, at both ends of the covered range and one
 * second beyond.
 */
#include "Util/UDatePlus.h"

#include <gtest/gtest.h>

#include "Platform/Calendar.h"

namespace Halyard::test {
namespace {

TEST(TimeText, FollowsThePatternWithinTheYearsCovered) {
    constexpr i64 k20240202 = 1'706'832'309;
    EXPECT_EQ(utcTimeText(k20240202), "2024-02-02 00:05:09");
    // Unknown %y and the lone % at the end are copied as they stand.
    EXPECT_EQ(utcTimeText(k20240202, "%Y년 %m월 %d일 %y %"), "2024년 02월 02일 %y %");
    EXPECT_EQ(utcTimeText(kEarliestTime), "0000-01-01 00:00:00");
    EXPECT_EQ(utcTimeText(kLatestTime), "9999-12-31 23:59:59");
    EXPECT_EQ(utcTimeText(kEarliestTime - 1), "");
    EXPECT_EQ(utcTimeText(kLatestTime + 1), "");
    EXPECT_EQ(localTimeText(kLatestTime + 1), "");
}

}  // namespace
}  // namespace Halyard::test
