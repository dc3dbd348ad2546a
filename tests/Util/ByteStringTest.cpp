/*
 * Checks how ByteString and ByteBuilder treat the memory under them. The tests feed a string parts
 * of its own content, read past the length after shortening, and pass ranges that must be refused.
 * The builder is filled from a grown string and then emptied with take().
 */
#include "Util/ByteString.h"

#include <gtest/gtest.h>

#include <climits>

#include "Util/ByteBuilder.h"
#include "support/Bytes.h"

namespace Halyard::test {
namespace {

TEST(ByteString, SourceMayLieInsideTheString) {
    ByteString text("abcdef");
    text.assign(text.view().sub(2, 3));
    EXPECT_STREQ(text.c_str(), "cde");
    text = text.c_str() + 1;
    EXPECT_STREQ(text.c_str(), "de");
    text += text;  // fits the old buffer
    text += text;  // does not
    EXPECT_STREQ(text.c_str(), "dededede");
}

TEST(ByteString, WipesWhatItGivesUp) {
    ByteString secret("secret");
    ASSERT_EQ(secret.setLength(2), ByteString::kOk);
    // Six bytes are read though the length is now 2: 73 65 is "se", and the four bytes given up
    // must be zero.
    EXPECT_EQ(ByteView(secret.data(), 6), hex("7365 00000000"));
    secret.clear();
    EXPECT_EQ(ByteView(secret.data(), 6), ByteString::zeros(6));
}

TEST(ByteString, BadRangesFailAndChangeNothing) {
    ByteString text("abcdef");
    // Offset 5 leaves room for one of the two bytes; the two largest would overflow if offset plus
    // 2 were computed in 32 or 64 bits.
    for (const i64 offset : {i64{-1}, i64{5}, i64{INT_MAX}, i64{LLONG_MAX}}) {
        EXPECT_EQ(text.write(offset, "xy"), ByteString::kOutOfRange) << offset;
    }
    EXPECT_EQ(text.setLength(-1), ByteString::kOutOfRange);
    EXPECT_EQ(text.setLength(7), ByteString::kOutOfRange);
    EXPECT_EQ(text, "abcdef");

    ByteString none;
    EXPECT_EQ(none.setLength(0), ByteString::kOk);
    EXPECT_EQ(none.write(0, "x"), ByteString::kNoBuffer);
    EXPECT_EQ(none.find("x"), -1);
    EXPECT_STREQ(none.c_str(), "");
}

TEST(ByteString, Hexadecimal) {
    const ByteString bytes = hex("00 ab cd ef");
    EXPECT_EQ(bytes.toHex(), "00abcdef");
    EXPECT_EQ(bytes.toHexDump(0, 0), "00ABCDEF");
    EXPECT_EQ(bytes.toHexDump(2, 4), "00 AB \r\nCD EF");
    // The pairs are 0a, Fz and a lone 1: z counts as zero, giving f0, and the odd last digit is
    // dropped.
    EXPECT_EQ(ByteString("0aFz1").fromHex(), hex("0a f0"));

    const ByteString lone("a");
    EXPECT_TRUE(lone.fromHex().empty());
}

TEST(ByteBuilder, AppendsItsOwnContentWhileGrowing) {
    ByteString built("ab");
    // Ten doublings take 2 bytes to 2048; a misplaced copy could break the alternation and show up
    // as "aa".
    for (int i = 0; i < 10; ++i) ByteBuilder::appendAmortised(built, built.view());
    EXPECT_EQ(built.length(), 2048);
    EXPECT_EQ(built.find("aa"), -1);
    EXPECT_EQ(built.view().last(2), "ab");

    ByteBuilder builder;
    builder += built;
    builder += 'c';
    EXPECT_EQ(builder.take().length(), 2049);
    EXPECT_TRUE(builder.take().empty());
}

}  // namespace
}  // namespace Halyard::test
