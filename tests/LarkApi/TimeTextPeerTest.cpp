/*
 * Checks parseTimeText against the system's date command under the same TZ, in a zone without
 * summer time and in one with it.
 */
#include <gtest/gtest.h>

#include "LarkApi/TimeText.h"
#include "support/ScopedEnv.h"
#include "support/peers/Process.h"

namespace Halyard::test {
namespace {

TEST(TimeTextPeer, LocalTimeFollowsTheRuleOfItsOwnDate) {
    // In the second zone noon is 11:00 UTC in January but 10:00 in July. A trailing X leaves the
    // time local, where Z makes it UTC.
    const std::pair<const char*, std::string> cases[] = {
        {"20240115120000", "2024-01-15 12:00"},
        {"20240715120000", "2024-07-15 12:00"},
        {"20240715120000X", "2024-07-15 12:00"},
        {"20240715120000Z", "2024-07-15 12:00 UTC"},
    };
    LarkApiContext ctx;
    ApiCall call(ctx, nullptr);
    for (const char* zone : {"KST-9", "CET-1CEST,M3.5.0,M10.5.0/3"}) {
        const ScopedEnv inZone("TZ", zone);
        for (const auto& [text, date] : cases) {
            i64 time = 0;
            EXPECT_EQ(parseTimeText(call, text, time), LARK_OK);
            EXPECT_EQ(time, std::stoll(runCommand("date +%s -d '" + date + "'", "."))) << zone << ' ' << text;
        }
    }
}

}  // namespace
}  // namespace Halyard::test
