/*
 * Holds the setters of IA5String and PrintableString to their alphabets, and the decoders of the
 * string types to the tag and the segment structure only. A refusal shows as a nonzero return and,
 * where it is compared, as an error chain that names the method, the step and the value. The last
 * test converts between UTF-8 and little-endian UCS-2.
 */
#include <gmock/gmock.h>

#include "ASN1/ASN1IA5String.h"
#include "ASN1/ASN1PrintableString.h"
#include "ASN1/ASN1UTF8String.h"
#include "support/Der.h"
#include "support/ErrorChain.h"

namespace Halyard::test {
namespace {

using testing::EndsWith;

/// The printable ASCII characters that a type refuses. It has to refuse all other octets too.
std::string refusedBy(ASN1Object&& string) {
    std::string refused;
    // The octet under test follows an 'a'; the brace list makes a two-octet string even for octet
    // 0, where a C string would end.
    for (int octet = 0; octet < 256; ++octet) {
        const bool accepted = string.setValue(std::string{'a', static_cast<char>(octet)}) == 0;
        if (octet < ' ' || octet > '~') {
            EXPECT_FALSE(accepted) << octet;
        } else if (!accepted) {
            refused += static_cast<char>(octet);
        }
    }
    return refused;
}

TEST(ASN1Strings, SettersKeepToTheirAlphabets) {
    EXPECT_EQ(refusedBy(ASN1IA5String()), "");
    EXPECT_EQ(refusedBy(ASN1PrintableString()), "!\"#$%&*;<>@[\\]^_`{|}~");

    ASN1PrintableString string;
    ASSERT_EQ(string.setValue("Seoul-1"), 0);
    EXPECT_EQ(string.setValue("a@b"), 1);
    EXPECT_EQ(errorChain(string), "ASN1PrintableString::setValue-data(1),Value(40)is not ASN1PrintableString");
    EXPECT_EQ(string.getValue().text(), "Seoul-1");
}

TEST(ASN1Strings, DecodersTestTheTagAndNotTheCharacters) {
    const auto check = [](ASN1Object&& string, u8 tag, const char* message) {
        // PrintableString's setter refuses 0x40 ('@'), and 0xff is neither ASCII nor valid UTF-8,
        // yet the decoders take these octets and encode them back unchanged.
        const ByteString der = tlv(tag, {hex("00 40 ff")});
        EXPECT_EQ(string.fromASN1Object(der), 0) << message;
        EXPECT_EQ(string.toASN1Object(), der);
        EXPECT_EQ(string.fromASN1Object(hex("1b 00")), 2);
        EXPECT_THAT(errorChain(string), EndsWith(message));
    };
    check(ASN1UTF8String(), 12, "Tag(1b2d) is not ASN1_TAG_UTF8STRING");
    check(ASN1PrintableString(), 19, "TagType(27)is not ASN1_TAG_PRINTABLESTRING");
    check(ASN1IA5String(), 22, "TagType(27)is not ASN1_TAG_IA5STRING");
}

// X.690 8.23.6: a character string in the constructed form is primitive OCTET STRINGs, joined; any other segment is
// refused, so that no reader takes a segment's header for text, under an IMPLICIT tag (a dNSName [2]) too.
TEST(ASN1Strings, JoinTheirSegmentsOrRefuseThem) {
    // 0x36 is the IA5String tag 0x16 with the constructed bit 0x20, and 0xa2 replaces it under
    // [2]. In the first row 0402 6465 adds "de" to "abc"; a segment tagged 16 or a nested
    // constructed one (24) is refused.
    const struct {
        const char* ber;
        bool implicit;
        const char* text;  ///< null: refused
    } cases[] = {
        {"36 09 0403 616263 0402 6465", false, "abcde"}, {"36 80 0403 616263 0000", false, "abc"},
        {"a2 09 0403 616263 0402 6465", true, "abcde"},  {"36 05 1603 616263", false, nullptr},
        {"36 07 2405 0403 616263", false, nullptr},      {"a2 05 1603 616263", true, nullptr},
    };
    for (const auto& [ber, implicit, text] : cases) {
        SCOPED_TRACE(ber);
        ASN1IA5String string;
        string.m_ucImplicit = implicit;
        ASSERT_EQ(string.fromASN1Object(hex(ber)), text ? 0 : 3);
        EXPECT_EQ(string.getValue().text(), text ? text : "");
    }
    ASN1UTF8String utf8;
    ASSERT_EQ(utf8.fromASN1Object(hex("2c 08 0402 c3a9 0402 c3bc")), 0);
    EXPECT_EQ(utf8.getValue(), hex("c3a9 c3bc"));
}

TEST(ASN1UTF8String, WritesAllOfUcs2AndReadsHangulAndKana) {
    ASN1UTF8String string;
    ASSERT_EQ(string.setUnicode(hex("4100 e900 00ac")), 0);
    EXPECT_EQ(string.getValue(), hex("41 c3a9 eab080"));
    // Three octets are not whole UCS-2 units. The failure also empties the value, so the text set
    // before is gone.
    EXPECT_EQ(string.setUnicode(hex("410042")), 1);
    EXPECT_TRUE(string.getValue().empty());

    // An octet that is part of no readable character becomes one '?' (3f00), so c3a9 gives two. In
    // the last row ea fails alone and the 41 after it is still read as 'A'.
    const std::pair<const char*, const char*> cases[] = {
        {"41 eab080 ed9ea3", "4100 00ac a3d7"},
        {"e38181 e383bf e384b1 e3868f", "4130 ff30 3131 8f31"},
        {"c3a9", "3f00 3f00"},
        {"e4b880", "3f00 3f00 3f00"},
        {"e081a1", "3f00 3f00 3f00"},  // an overlong 'a'
        {"ea41 eab0", "3f00 4100 3f00 3f00"},
    };
    for (const auto& [utf8, ucs2] : cases) {
        string.setValue(hex(utf8));
        EXPECT_EQ(string.getUnicode(), hex(ucs2));
    }
}

}  // namespace
}  // namespace Halyard::test
