/*
 * Checks parseTimeText on UTC texts at the edges of its range, and on texts that it refuses for
 * their form or their range.
 */
#include "LarkApi/TimeText.h"

#include <gtest/gtest.h>

#include "support/Bytes.h"

namespace Halyard::test {
namespace {

TEST(TimeText, ReadsUtcFrom1970To2038) {
    // Month 13 of 2024 carries over into January 2025, and a small z serves as well as a capital
    // one.
    const std::pair<const char*, i64> cases[] = {
        {"20240101000000Z", 1704067200},
        {"20241301000000z", 1735689600},
        {"19700101000050Z", 50},
        {"20380119031407Z", 2147483647},
    };
    LarkApiContext ctx;
    ApiCall call(ctx, nullptr);
    for (const auto& [text, expected] : cases) {
        i64 time = 0;
        EXPECT_EQ(parseTimeText(call, text, time), LARK_OK);
        EXPECT_EQ(time, expected) << text;
    }
}

TEST(TimeText, TellsABadFormFromABadRange) {
    constexpr char kBadForm[] = "시간은 YYYYMMDDhhmmss 또는 YYYYMMDDhhmmssZ형식으로 설정해야 합니다.";
    // 49 and 2147483648 seconds lie one outside the accepted range on either side. Thirteen digits
    // and a Z make fourteen characters, which is still a bad form.
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, kBadForm},
        {"2024010100000", kBadForm},
        {"20240101000000ZZ", kBadForm},
        {"2024-1-1000000Z", kBadForm},
        {"2024010100000Z", kBadForm},
        {"19700101000049Z", msg::kTimeOutOfRange},
        {"00000000000000", msg::kTimeOutOfRange},
        {"20380119031408Z", msg::kTimeOutOfRange},
        {"99999999999999", msg::kTimeOutOfRange},
    };
    LarkApiContext ctx;
    ApiCall call(ctx, nullptr);
    for (const auto& [text, message] : cases) {
        // A refused text must leave the caller's value as it was.
        i64 time = -1;
        EXPECT_EQ(parseTimeText(call, text, time), LARK_ERR_BAD_TIME);
        EXPECT_EQ(ctx.pszLastMsg, message) << text;
        EXPECT_EQ(time, -1);
    }
}

}  // namespace
}  // namespace Halyard::test
