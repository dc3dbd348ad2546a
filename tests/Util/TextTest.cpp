#include "Util/Text.h"

#include <gtest/gtest.h>

namespace Halyard::test {
namespace {

TEST(Text, ControlCharactersAreWrittenOut) {
    const struct {
        std::string_view text;
        std::string cp949;
        std::string utf8;
    } cases[] = {
        {"plain text, \\n as it was", "plain text, \\n as it was", "plain text, \\n as it was"},
        {"a\nb\r\nc\td", "a\\nb\\r\\nc\\td", "a\\nb\\r\\nc\\td"},
        {std::string_view("\0\x01\x1b[2J\x7f", 7), "\\x00\\x01\\x1b[2J\\x7f", "\\x00\\x01\\x1b[2J\\x7f"},
        // U+0085 and U+009B in UTF-8; in CP949 the same bytes begin two-byte characters.
        {"\xc2\x85 \xc2\x9b \xc2\xa0", "\xc2\x85 \xc2\x9b \xc2\xa0", "\\u0085 \\u009b \xc2\xa0"},
        // A CP949 character whose lead byte lies in C1's range, and a lead byte before a control; in UTF-8 those
        // bytes continue no character, and a terminal takes each for a C1 control on its own.
        {"\x81\x41\x9f\xa1 \xb0\n", "\x81\x41\x9f\xa1 \xb0\\n", "\\x81\x41\\x9f\xa1 \xb0\\n"},
        // CSI as a lone byte before "31m"; the same byte continuing U+011B and U+201B is no control.
        {"\x9b"
         "31m \xc4\x9b \xe2\x80\x9b",
         "\x9b"
         "31m \xc4\x9b \xe2\x80\x9b",
         "\\x9b"
         "31m \xc4\x9b \xe2\x80\x9b"},
        {"\xc2", "\xc2", "\xc2"},
        // After 0xE0 and 0xF0 a continuation of 0x80 to 0x9F would make an overlong form, and after 0xF4 one of 0x90
        // to 0x9F a code point past U+10FFFF: the byte continues nothing. After 0xED it is a character's, as after
        // 0xE1.
        {"\xe0\x9b"
         "31m \xf0\x85 \xf4\x9b \xed\x9b\x80 \xe1\x9b\x80",
         "\xe0\x9b"
         "31m \xf0\x85 \xf4\x9b \xed\x9b\x80 \xe1\x9b\x80",
         "\xe0\\x9b"
         "31m \xf0\\x85 \xf4\\x9b \xed\x9b\x80 \xe1\x9b\x80"},
    };
    for (const auto& [text, cp949, utf8] : cases) {
        SCOPED_TRACE(cp949);
        EXPECT_EQ(escapeControls(text), cp949);
        EXPECT_EQ(escapeControls(text, TextForm::Utf8), utf8);
        // What is written out once stays as it is.
        EXPECT_EQ(escapeControls(cp949), cp949);
        EXPECT_EQ(escapeControls(utf8, TextForm::Utf8), utf8);
    }
}

}  // namespace
}  // namespace Halyard::test
