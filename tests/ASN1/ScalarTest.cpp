/*
 * Checks the content rules of the simple types: INTEGER and ENUMERATED, BOOLEAN, NULL, BIT STRING,
 * OCTET STRING and OBJECT IDENTIFIER. Most tests are tables that pair octets with a value or a
 * refusal, and many reuse one object so that rows follow each other in it. Where a constructed
 * form is allowed the segments are joined to a primitive value; for the other types it is refused.
 * Several tests also check what a refused call leaves behind.
 */
#include <gmock/gmock.h>

#include <climits>

#include "ASN1/ASN1BitString.h"
#include "ASN1/ASN1Boolean.h"
#include "ASN1/ASN1Enumerated.h"
#include "ASN1/ASN1Null.h"
#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1/ASN1OctetString.h"
#include "support/Bytes.h"
#include "support/ErrorChain.h"

namespace Halyard::test {
namespace {

// The top bit of the first octet is the sign. So 128 needs 0080, as 80 alone is -128, and -129
// needs ff7f, as 7f alone is 127.
TEST(ASN1Integer, SmallValuesAreMinimalTwosComplement) {
    const std::pair<int, const char*> cases[] = {{0, "00"},      {127, "7f"},           {128, "0080"},
                                                 {-1, "ff"},     {-128, "80"},          {-129, "ff7f"},
                                                 {-256, "ff00"}, {INT_MAX, "7fffffff"}, {INT_MIN, "80000000"}};
    ASN1Integer integer;
    for (const auto& [value, content] : cases) {
        integer.setValue(value);
        EXPECT_EQ(integer.getValue(), hex(content));
        EXPECT_EQ(integer.getIntValue(), value);
    }
    integer.setValue(hex("00 ffffffff"));
    // 4294967295 does not fit an int and reads as 0, which a caller cannot tell from a real zero.
    EXPECT_EQ(integer.getIntValue(), 0);

    ASN1Enumerated enumerated;
    enumerated.setValue(3);
    // ENUMERATED shares the content rules of INTEGER and differs in its tag, 0a.
    EXPECT_EQ(enumerated.toASN1Object(), hex("0a 01 03"));
}

// Every version check reads through getVersion: what is negative or does not fit reads as no version, above any that
// a check accepts, never as a small one.
TEST(ASN1Integer, AVersionIsNeverNegativeNorCutShort) {
    // 0100000002 would be version 2 if only its low 32 bits were kept, and 0080000000 is 2^31, one
    // more than an int holds. Both have to read as no version, as does empty content.
    const std::pair<const char*, int> cases[] = {
        {"00", 0},
        {"01", 1},
        {"03", 3},
        {"7ffffffe", INT_MAX - 1},
        {"ff", ASN1Integer::kNoVersion},
        {"80", ASN1Integer::kNoVersion},
        {"ff7f", ASN1Integer::kNoVersion},
        {"80000000", ASN1Integer::kNoVersion},
        {"0100000002", ASN1Integer::kNoVersion},
        {"0080000000", ASN1Integer::kNoVersion},
        {"", ASN1Integer::kNoVersion},
    };
    ASN1Integer integer;
    for (const auto& [content, version] : cases) {
        integer.setValue(hex(content));
        EXPECT_EQ(integer.getVersion(), version) << content;
    }
}

// The input is unsigned, so 8001 gets a 00 in front to stay positive, and surplus zeros go: 000001
// becomes 01. Of 0000 one zero remains, while empty input stays empty.
TEST(ASN1Integer, MagnitudesBecomeDer) {
    const struct {
        const char *given, *content, *magnitude;
    } cases[] = {{"8001", "008001", "8001"},
                 {"000001", "01", "01"},
                 {"0000ff", "00ff", "ff"},
                 {"0000", "00", "00"},
                 {"", "", ""}};
    ASN1Integer integer;
    for (const auto& c : cases) {
        integer.setUnsignedValue(hex(c.given));
        EXPECT_EQ(integer.getValue(), hex(c.content));
        EXPECT_EQ(integer.getMagnitude(), hex(c.magnitude));
        EXPECT_FALSE(integer.isNegative());
    }
    integer.setValue(hex("ff01"));
    // ff01 is -255. What comes back is 01, the octet after the ff, so the sign can be learned only
    // from isNegative.
    EXPECT_EQ(integer.getMagnitude(), hex("01"));
    EXPECT_TRUE(integer.isNegative());
}

TEST(ASN1Boolean, AnyNonZeroOctetIsTrueAndTheContentIsOneOctet) {
    ASN1Boolean flag;
    flag.setValue(true);
    // However freely TRUE may be read, it is written as ff.
    EXPECT_EQ(flag.toASN1Object(), hex("01 01 ff"));
    EXPECT_TRUE(flag.getBoolValue());
    // X.690 8.2.2: a sender may spell TRUE as any non-zero octet.
    for (const auto& [der, value] : {std::pair{"01 01 ff", true},
                                     {"01 01 01", true},
                                     {"01 01 7f", true},
                                     {"01 01 80", true},
                                     {"01 01 00", false}}) {
        ASSERT_EQ(flag.fromASN1Object(hex(der)), 0) << der;
        EXPECT_EQ(flag.getBoolValue(), value) << der;
    }
    // X.690 8.2.1: one octet, primitive, with a definite length.
    for (const char* der : {"01 00", "01 02 ff00", "01 02 00ff", "21 03 0101ff", "21 01 ff", "01 80 ff 0000"}) {
        // Covers no octet, two octets, the constructed form and an indefinite length. The two rows
        // with 02 show that neither the first nor the last octet is picked out of a longer
        // content.
        EXPECT_EQ(flag.fromASN1Object(hex(der)), 1) << der;
    }
}

// X.690 8.3.1, 8.4, 8.8.1 and 8.19.1: these are primitive in every rule set; a constructed one is refused, never its
// segment's header read for a number or for arcs (`26 05 06 03 551d0f` is no OID 0.6.3.85.29.15).
TEST(ASN1Integer, RefusesTheConstructedForm) {
    // Takes temporaries of the derived types and uses one object for all its rows. The text is
    // checked too, because other faults also return 1.
    const auto refuses = [](ASN1Object&& object, std::initializer_list<const char*> ders) {
        for (const char* der : ders) {
            EXPECT_EQ(object.fromASN1Object(hex(der)), 1) << der;
            EXPECT_THAT(errorChain(object), testing::HasSubstr("always primitive")) << der;
        }
    };
    refuses(ASN1Integer(), {"22 04 02021234", "22 80 02021234 0000", "22 00"});
    refuses(ASN1Enumerated(), {"2a 03 0a0101"});
    refuses(ASN1ObjectIdentifier(), {"26 05 0603551d0f", "26 80 0603551d0f 0000", "26 00"});
    refuses(ASN1Null(), {"25 00", "25 02 0500"});
    // The primitive forms of the same types still decode, so the refusals above come from the
    // constructed bit and not from the type.
    ASN1Enumerated reason;
    EXPECT_EQ(reason.fromASN1Object(hex("0a 01 01")), 0);
    ASN1ObjectIdentifier oid;
    EXPECT_EQ(oid.fromASN1Object(hex("06 03 551d0f")), 0);
    ASN1Null null;
    EXPECT_EQ(null.fromASN1Object(hex("05 00")), 0);
}

TEST(ASN1BitString, NamedBitsLoseTheirTrailingZeros) {
    ASN1BitString bits;
    // Asked before any value was set, the bits are empty and the status is 1, which tells this
    // from a BIT STRING of no bits.
    EXPECT_TRUE(bits.getBitString().empty());
    EXPECT_EQ(bits.status(), 1);

    // The first octet of the content counts the unused bits. 0600 loses its zero octet, and the
    // lowest set bit of 06 is the second from the right, which leaves one unused: 01 06. Empty
    // input gives the count 00 alone.
    for (const auto& [given, content] : {std::pair{"0600", "0106"}, {"", "00"}, {"0001", "000001"}, {"80", "0780"}}) {
        EXPECT_EQ(bits.setNamedBits(hex(given)), 0);
        EXPECT_EQ(bits.getValue(), hex(content));
    }
    // Octets without a set bit are refused. The value of the last row, 07 80, is still there
    // afterwards, and reading it sets the status back to 0.
    EXPECT_EQ(bits.setNamedBits(hex("0000")), 1);
    EXPECT_EQ(errorChain(bits), "ASN1BitString::setBitString-nLen(1),The input data value is null.");
    EXPECT_EQ(bits.getBitString(), hex("80"));
    EXPECT_EQ(bits.status(), 0);
    EXPECT_EQ(bits.unusedBits(), 7);

    bits.setBitString(hex("0600"));
    // setBitString keeps the bits as given, trailing zeros included: count 00, then 0600.
    EXPECT_EQ(bits.toASN1Object(), hex("03 03 000600"));
}

// X.690 8.6.2: a count of 0 to 7; what lies in the unused positions is read as clear.
TEST(ASN1BitString, TheCountDecidesWhichBitsThereAre) {
    // With a count of 2, 06 (binary 110) loses its low two bits and reads as 04. Only the last
    // octet is touched: 7f ff with a count of 7 gives 7f 80. A count above 7 is refused whether or
    // not octets follow it.
    const struct {
        const char *ber, *bits;  ///< null: refused
    } cases[] = {
        {"03 02 00 ff", "ff"},       {"03 02 02 04", "04"}, {"03 02 02 06", "04"},    {"03 02 07 86", "80"},
        {"03 03 07 7f ff", "7f 80"}, {"03 01 00", ""},      {"03 02 08 00", nullptr}, {"03 03 08 7f 80", nullptr},
        {"03 02 ff 80", nullptr},    {"03 01 08", nullptr}, {"83 02 02 06", "04"},
    };
    for (const auto& [ber, bits] : cases) {
        SCOPED_TRACE(ber);
        ASN1BitString value;
        // The first octet 83 is [3] and does not name a type; the object brings its own.
        if (std::string_view(ber).starts_with("83")) value.setImplicitTag(3);
        ASSERT_EQ(value.fromASN1Object(hex(ber)), bits ? 0 : 1);
        if (bits) {
            EXPECT_EQ(value.getBitString(), hex(bits));
        } else {
            // A refused BIT STRING must leave no content that could be taken for bits.
            EXPECT_TRUE(value.getValue().empty());
        }
    }
}

// X.690 8.6.4: the constructed form is primitive BIT STRINGs whose bits follow each other, the unused bits in the last
// alone. Anything else is no BIT STRING, rather than a header read for bits.
TEST(ASN1BitString, JoinsItsSegmentsOrRefusesThem) {
    // The count octet of each segment is dropped when they are joined: 00 ff and 02 04 give ff 04,
    // of which the last two bits are unused. So a count other than 0 is possible in the last
    // segment alone.
    const struct {
        const char *ber, *bits;  ///< null: refused
    } cases[] = {
        {"23 07 0301 00 0302 07 80", "80"},
        {"23 08 0302 00 ff 0302 02 04", "ff 04"},
        {"23 80 0302 00 ff 0302 07 86 0000", "ff 80"},  // the unused bits cleared as ever
        {"23 06 0304 00 000000", "000000"},
        {"23 08 0302 01 80 0302 07 80", nullptr},  // unused bits before the last
        {"23 07 0302 07 80 0301 07", nullptr},     // a last segment of unused bits alone
        {"23 06 2304 0302 0780", nullptr},         // a constructed segment
        {"23 04 0402 0780", nullptr},              // an OCTET STRING segment
        {"23 04 0302 0880", nullptr},
        {"23 00", nullptr},
    };
    for (const auto& [ber, bits] : cases) {
        SCOPED_TRACE(ber);
        ASN1BitString value;
        // A refusal gives 2 here and 1 in the test before: the outer element is sound, and joining
        // its segments is what fails.
        ASSERT_EQ(value.fromASN1Object(hex(ber)), bits ? 0 : 2);
        if (bits) {
            EXPECT_EQ(value.getBitString(), hex(bits));
            // The joined value counts as primitive, since its segment headers are gone.
            EXPECT_FALSE(value.m_ucConstructed);
        } else {
            EXPECT_TRUE(value.getValue().empty());
        }
    }
}

// Joining changes the header as well as the value. Under an explicit tag a0 stays and wraps 04 02
// aabb; under an implicit one a0 becomes 80, because the constructed bit goes with the segments.
TEST(ASN1OctetString, JoinsSegmentsIntoAPrimitiveValue) {
    const struct {
        const char *ber, *der;
        bool implicit;
    } cases[] = {
        {"24 09 0402aabb 048102ccdd", "04 04 aabbccdd", false},
        {"24 80 0400 0402aabb 0000", "04 02 aabb", false},
        {"24 00", "04 00", false},
        {"a0 80 2480 0401aa 0401bb 0000 0000", "a0 04 0402aabb", false},
        {"a0 80 0401aa 0401bb 0000", "80 02 aabb", true},
    };
    for (const auto& c : cases) {
        ASN1OctetString octets;
        octets.m_ucImplicit = c.implicit;
        // Needs a name because the decode borrows from it; a temporary would be gone before
        // toASN1Object runs.
        const ByteString ber = hex(c.ber);
        EXPECT_EQ(octets.fromASN1Object(ber, Copy::No), 0) << c.ber;
        EXPECT_EQ(octets.toASN1Object(), hex(c.der));
    }
}

TEST(ASN1OctetString, RefusesBadSegments) {
    ASN1OctetString octets;
    // The segments are, in turn, a BIT STRING, a constructed OCTET STRING, one that reaches past
    // its wrapper, one without a length, and one whose length is close to 2^32.
    for (const char* ber : {"24 04 0302aabb", "24 04 24020400", "24 03 0402aa bb", "24 01 04", "24 06 0484fffffffa"}) {
        EXPECT_EQ(octets.fromASN1Object(hex(ber)), 3) << ber;
    }
    // The segment is 04 80 followed by 128 zeros. Taken for a plain length, 0x80 would fit
    // exactly, and taken for an indefinite one an end mark would follow at once; neither reading
    // is allowed.
    EXPECT_EQ(octets.fromASN1Object(ByteString::concat({hex("24 8182 0480"), ByteString::zeros(128)})), 3);
}

TEST(ASN1OctetString, DecodesItsOwnValue) {
    ASN1OctetString octets;
    ASSERT_EQ(octets.fromASN1Object(hex("04 04 0402aabb")), 0);
    // The input lies in the object that is being decoded into, so the old value may not be
    // released before the new one is stored.
    ASSERT_EQ(octets.fromASN1Object(octets.getValue()), 0);
    EXPECT_EQ(octets.getValue(), hex("aabb"));
}

TEST(ASN1ObjectIdentifier, ConvertsBetweenTextAndContent) {
    // Spaces, commas and dots separate arcs, also repeated or at the ends, and the text comes back
    // with single spaces. In the content 1 2 becomes 1 * 40 + 2 = 2a, and 840 = 6 * 128 + 72
    // becomes 86 48.
    const struct {
        const char *given, *content, *text;
    } cases[] = {
        {"1 2 840 113549", "2a 8648 86f70d", "1 2 840 113549"},
        {"  1  3,6.", "2b 06", "1 3 6"},
        {"0.39.0", "27 00", "0 39 0"},
        {"2.999.3", "8837 03", "2 999 3"},
        {"2.0.268435455", "50 ffffff7f", "2 0 268435455"},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19", "2a 030405060708090a0b0c0d0e0f10111213",
         "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19"},
    };
    ASN1ObjectIdentifier oid;
    for (const auto& c : cases) {
        ASSERT_EQ(oid.setOID(c.given), 0) << c.given;
        EXPECT_EQ(oid.getValue(), hex(c.content));
        EXPECT_EQ(oid.getOID().text(), c.text);
    }
}

TEST(ASN1ObjectIdentifier, NeverStandsForAnotherIdentifier) {
    ASN1ObjectIdentifier oid;
    ASSERT_EQ(oid.setOID("2.4294967295.4294967295"), 0);
    // Each of these could pass for another identifier if it were let through: 1.40 has the same
    // first number as 2.0, namely 80, and 4294967299 cut to 32 bits is 3, which makes 2.5.4.3.
    for (const char* text : {"", "1", "3.5", "1.40", "0.40", "2.5.4.4294967299"})
        EXPECT_EQ(oid.setOID(text), 3) << text;
    EXPECT_EQ(errorChain(oid), "ASN1Object::setOID-nOID(3),Value(2.5.4.4294967299) is not ASN1 OID Format");
    // Twenty arcs are one more than the longest identifier converted above. After all these
    // refusals the value set at the start is still in place.
    EXPECT_EQ(oid.setOID("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20"), 2);
    EXPECT_EQ(oid.getValue(), hex("908080804f 8fffffff7f"));

    // Content is checked only when it is read as an identifier, not by setValue. Refused are,
    // among others, a number padded with a leading 80, as in 8003, and a last octet that announces
    // another, as in 83.
    const std::pair<const char*, int> contents[] = {{"55 04 8003", 1},
                                                    {"8055 04 03", 1},
                                                    {"55 04 83", 1},
                                                    {"8fffffff7f", 1},
                                                    {"2a 0102030405060708090a0b0c0d0e0f10111213", 1},
                                                    {"", 2}};
    for (const auto& [content, status] : contents) {
        oid.setValue(hex(content));
        EXPECT_TRUE(oid.getOID().empty()) << content;
        EXPECT_EQ(oid.status(), status) << content;
    }
}

}  // namespace
}  // namespace Halyard::test
