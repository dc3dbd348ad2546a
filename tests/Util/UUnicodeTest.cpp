/*
 * Checks the conversions between CP949, UTF-16 and UTF-8 against fixed examples, including the
 * numeric result codes for input that cannot be converted. UTF-16 is held as raw bytes with the
 * low byte first, so 00AC stands for U+AC00. The tests share no state.
 */
#include "Util/UUnicode.h"

#include <gtest/gtest.h>

#include "Util/UUTF8String.h"
#include "support/Bytes.h"

namespace Halyard::test {
namespace {

TEST(UUnicode, ConvertsANameBothWays) {
    ByteString text("cn=똠방각하");
    // Input and output are the same object, so the conversion must finish reading the text before
    // it replaces it.
    ASSERT_EQ(UUTF8String::KSCToUTF8(text, text), 0);
    EXPECT_EQ(text.text(), utf8Bytes(u8"cn=똠방각하"));
    EXPECT_EQ(UUTF8String::UTF8ToKSC(text).text(), "cn=똠방각하");
}

TEST(UUnicode, RefusesCodesThatWouldBecomeNul) {
    for (const char* code : {"41 B0", "80 41", "81 5B", "B0 20", "A2E6", "A2E7", "AD A1", "C7 41", "C9A1"}) {
        ByteString out("old");
        EXPECT_EQ(UUnicode::KSC2Unicode(hex(code), out), 2) << code;
        EXPECT_TRUE(out.empty());
    }
    // A lead byte whose trail byte is cut off is refused like a bad pair.
    ByteString out;
    EXPECT_EQ(UUnicode::KSC2Unicode(hex("B0A1").view().first(1), out), 2);
}

TEST(UUnicode, BufferFormsStopAtTheEnd) {
    u8 buffer[3];
    size_t written = 0;
    // "A" fills two bytes and the next character needs two more, which makes four for a buffer of
    // three.
    EXPECT_EQ(UUnicode::KSC2UnicodeBuffer("A가", buffer, written), 3);
    EXPECT_EQ(UUnicode::Unicode2KSCBuffer(hex("00AC 00AC"), buffer, written), 3);
    EXPECT_EQ(UUnicode::Unicode2KSCBuffer(hex("00AC 4100 4200"), buffer, written), 2);
    // The odd last byte is dropped: two bytes for the first character and one for "A" fill the
    // buffer exactly.
    EXPECT_EQ(UUnicode::Unicode2KSCBuffer(hex("00AC 4100 42"), buffer, written), 0);
    EXPECT_EQ(ByteView(buffer, written), "가A");
}

TEST(UUTF8String, GivesAQuestionMarkForEachByteItDoesNotCover) {
    const std::pair<const char*, const char*> cases[] = {
        {"EAB080 41", "가A"}, {"C3A9", "??"},     {"E4B880", "???"}, {"ED9EA4", "???"},
        {"EA 41 80", "?A?"},  {"41 EAB0", "A??"}, {"EA", "?"},       {"F09F9880", "????"},
    };
    for (const auto& [utf8, cp949] : cases) EXPECT_EQ(UUTF8String::UTF8ToKSC(hex(utf8)).text(), cp949);
}

TEST(UUTF8String, EncodesBmpStrings) {
    ByteString text = hex("007F 0080 07FF 0800 FFFF");
    // The digits are written high byte first, and the swap brings them into the order that the
    // encoder reads.
    ASSERT_EQ(UUnicode::swapBytes(text.data(), text.size()), 0);
    ASSERT_EQ(UUTF8String::UnicodeToUTF8(text, text), 0);
    EXPECT_EQ(text, hex("7F C280 DFBF E0A080 EFBFBF"));

    EXPECT_EQ(UUnicode::swapBytes(text.data(), 3), 1);
    EXPECT_EQ(UUTF8String::UnicodeToUTF8(hex("410042"), text), 1);
    EXPECT_TRUE(text.empty());
}

}  // namespace
}  // namespace Halyard::test
