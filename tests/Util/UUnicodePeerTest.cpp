/*
 * Compares UUnicode's conversions between CP949 and UCS-2 with iconv, one character at a time over
 * whole code ranges. Where UUnicode covers less than iconv, the expected result is a refusal when
 * decoding and "?" when encoding.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include "Util/UUnicode.h"
#include "support/Bytes.h"

namespace Halyard::test {
namespace {

class Iconv {
public:
    // iconv_open takes the target encoding first, hence the swapped arguments.
    Iconv(const char* from, const char* to) : m_state(iconv_open(to, from)) {}
    ~Iconv() { iconv_close(m_state); }

    /// Empty for input that it refuses.
    std::string operator()(std::string input) {
        char output[8];
        char* in = input.data();
        char* out = output;
        size_t inLeft = input.size();
        size_t outLeft = sizeof output;
        // iconv returns the number of inexact conversions, or the largest size_t on error, so only
        // an exact conversion yields text.
        return iconv(m_state, &in, &inLeft, &out, &outLeft) == 0 ? std::string(output, out) : "";
    }

private:
    iconv_t m_state;
};

TEST(UUnicodePeer, EveryCodeDecodesAsIconvDoes) {
    Iconv peer("CP949", "UCS-2LE");
    for (u32 code = 0x8000; code <= 0xFFFF; ++code) {
        // The lead byte goes first: 0x8141 becomes 81 41.
        const std::string bytes{static_cast<char>(code >> 8), static_cast<char>(code)};
        // Codes outside this range, and the two excepted ones, must fail with 2 whatever iconv
        // makes of them.
        const bool covered = code >= 0x8141 && code <= 0xC8FE && code != 0xA2E6 && code != 0xA2E7;
        const std::string expected = covered ? peer(bytes) : "";
        ByteString ucs2;
        ASSERT_EQ(UUnicode::KSC2Unicode(bytes, ucs2), expected.empty() ? 2 : 0) << std::hex << code;
        ASSERT_EQ(ucs2.text(), expected) << std::hex << code;
    }
}

TEST(UUnicodePeer, EveryCharacterEncodesAsIconvDoes) {
    Iconv peer("UCS-2LE", "CP949");
    for (u32 c = 0; c <= 0xFFFF; ++c) {
        // UCS-2LE puts the low byte first: U+AC00 becomes 00 AC. U+0000 encodes to one zero byte,
        // which is not an empty result.
        const std::string bytes{static_cast<char>(c), static_cast<char>(c >> 8)};
        const bool covered =
            c < 0x80 || (c >= 0x3041 && c <= 0x30FF) || (c >= 0x3131 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7A3);
        const std::string expected = covered ? peer(bytes) : "";
        // "?" is also expected for a character inside the covered ranges that iconv cannot encode.
        ASSERT_EQ(UUnicode::Unicode2KSC(bytes).text(), expected.empty() ? "?" : expected) << std::hex << c;
    }
}

}  // namespace
}  // namespace Halyard::test
