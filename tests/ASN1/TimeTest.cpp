/*
 * Checks that the two ASN.1 time types turn text into seconds since 1970 and back, and that a bad
 * text is refused at a known step. The decoders get a tag and a text through tlv, while the
 * setters and the check functions take the text or the number directly. A date before 1970 has the
 * value -1 where it is accepted, so -1 can't be written as a time.
 */
#include <gmock/gmock.h>

#include "ASN1/ASN1GeneralizedTime.h"
#include "ASN1/ASN1UTCTime.h"
#include "support/Der.h"
#include "support/ErrorChain.h"

namespace Halyard::test {
namespace {

using testing::EndsWith;
using Before1970 = ASN1GeneralizedTime::Before1970;

// Midnight UTC on 1 January of the year. 2050 is the first year that UTCTime can't express, as its
// two-digit 50 means 1950.
constexpr i64 kYear2000 = 946'684'800;
constexpr i64 kYear2050 = 2'524'608'000;

TEST(ASN1UTCTime, ReadsItsFourFormsAndKeepsTheText) {
    // The offset is subtracted to reach UTC: -0130 adds 5400 seconds, +0900 takes away 9 * 3600.
    // 29 February is 31 + 28 = 59 days into 2000. The sign of the result counts, not the written
    // year: 1 January 1970 at +0100 is still 1969 in UTC, while 23:30 on 31 December 1969 at -0100
    // is 1800 seconds into 1970.
    const std::pair<const char*, i64> cases[] = {
        {"0001010000Z", kYear2000},
        {"090213233130Z", 1'234'567'890},
        {"0001010000-0130", kYear2000 + 5400},
        {"000101000007+0900", kYear2000 - 9 * 3600 + 7},
        {"000229000000Z", kYear2000 + 59 * 86400},
        {"491231235959Z", kYear2050 - 1},
        {"500101000000Z", -1},
        {"691231235958Z", -1},
        {"700101000000+0100", -1},
        {"691231233000-0100", 1800},
    };
    ASN1UTCTime time;
    for (const auto& [text, value] : cases) {
        ASSERT_EQ(time.fromASN1Object(tlv(0x17, {text})), 0) << text;
        EXPECT_EQ(time.m_UTCTime, value) << text;
        // The encoding repeats the text as it was read, so an offset or absent seconds are not
        // rewritten into the Z form.
        EXPECT_EQ(time.toASN1Object(), tlv(0x17, {text}));
    }
}

TEST(ASN1UTCTime, NamesTheFieldThatIsWrong) {
    // The number is the step at which checkUTCTime stops. 29 February fails at 5 for 2001, which
    // is no leap year, but passes in the test above for 2000.
    const std::pair<const char*, int> cases[] = {
        {"0001010000", 1},       {"000101006000Z", 2},    {"00010100xx00Z", 2},     {"000101240000Z", 3},
        {"000101 10000Z", 3},    {"001301000000Z", 4},    {"000001000000Z", 4},     {"010229000000Z", 5},
        {"000431000000Z", 6},    {"000100000000Z", 6},    {"00011x000000Z", 6},     {"0001010000X", 7},
        {"000101000000X", 8},    {"000101000060Z", 9},    {"0001010000+1+0900", 9}, {"0001010000*0900", 10},
        {"0001010000+0960", 11}, {"0001010000+09-1", 11}, {"0001010000+2400", 12},  {"00010100000Z", 13},
        {"xx0229000000Z", 13},
    };
    ASN1UTCTime time;
    // A good value goes in first, so that a refused text that changed either the text or the
    // number would show after the loop.
    ASSERT_EQ(time.setValue("0001010000Z"), 0);
    for (const auto& [text, step] : cases) {
        EXPECT_EQ(time.checkUTCTime(text), step) << text;
        EXPECT_EQ(time.setValue(text), 1) << text;
    }
    EXPECT_EQ(time.getValue().text(), "0001010000Z");
    EXPECT_EQ(time.m_UTCTime, kYear2000);

    const ByteString der = tlv(0x17, {"001301000000Z"});
    // The same bad month gives 4 when borrowing and 3 when copying; the chain below is that of the
    // second call, with the month step of checkUTCTime at its end.
    EXPECT_EQ(time.fromASN1Object(der, Copy::No), 4);
    EXPECT_EQ(time.fromASN1Object(der, Copy::Yes), 3);
    EXPECT_EQ(errorChain(time),
              "ASN1UTCTime::checkUTCTime-checkUTCTime(3),"
              "ASN1UTCTime::checkUTCTime-nMonth(4),001301000000Z : month error");
}

TEST(ASN1UTCTime, WritesOnlyWhatReadsBackTheSame) {
    ASN1UTCTime time;
    // The last second of 2049 is the highest that can be written. One more would give the year 50,
    // which reads back as 1950.
    ASSERT_EQ(time.setUTCTime(kYear2050 - 1), 0);
    EXPECT_EQ(time.setUTCTime(kYear2050), 1);
    EXPECT_EQ(time.setUTCTime(-1), 1);
    EXPECT_THAT(errorChain(time), EndsWith("m_UTCTime(1),-1 represents a date before midnight, January 1, 1970"));
    EXPECT_EQ(time.getValue().text(), "491231235959Z");
}

TEST(ASN1GeneralizedTime, ReadsTrueValuesThrough9999AndFractionsInMicroseconds) {
    // Digits past the sixth are cut off and not rounded, so a long row of nines gives 999'999 and
    // does not carry into the seconds.
    const struct {
        const char* text;
        i64 value;
        int microseconds;
    } cases[] = {
        {"99991231235959Z", 253'402'300'799, 0},    {"30010101000000Z", 32'535'216'000, 0},
        {"20000101000000.5Z", kYear2000, 500'000},  {"20500101000000Z", kYear2050, 0},
        {"20000101000000.000123Z", kYear2000, 123}, {"20000101000000.99999999999999999999Z", kYear2000, 999'999},
        {"19700101000000,5Z", 0, 500'000},  // X.680 46.2 also takes a comma
    };
    ASN1GeneralizedTime time;  // reused, so that a stale value or fraction shows
    for (const auto& c : cases) {
        ASSERT_EQ(time.fromASN1Object(tlv(0x18, {c.text})), 0) << c.text;
        EXPECT_EQ(time.m_GMTTime, c.value) << c.text;
        EXPECT_EQ(time.m_nFraction, c.microseconds) << c.text;
    }
}

TEST(ASN1GeneralizedTime, NamesTheFieldThatIsWrong) {
    // 2100 is divisible by 100 but not by 400, so it has no 29 February. The last row fails at 9
    // only because Before1970::Refuse is passed.
    const std::pair<const char*, int> cases[] = {
        {"200001010000Z", 1},   {"20000101000060Z", 2},     {"200001010000xxZ", 2},    {"20000101006000Z", 3},
        {"20000101-10000Z", 4}, {"00000000000000Z", 5},     {"21000229120000Z", 6},    {"20000631000000Z", 7},
        {"2x000101000000Z", 8}, {"20000101000000+0900", 8}, {"20000101000000.1xZ", 8}, {"19691231235959Z", 9},
    };
    ASN1GeneralizedTime time;
    for (const auto& [text, step] : cases) EXPECT_EQ(time.checkGMTTime(text, Before1970::Refuse), step) << text;
    EXPECT_EQ(time.fromASN1Object(hex("18 00")), 3);
    // Decoded, every text is read whole: an offset from UTC, text after the Z or unread text is refused, never
    // dropped or taken for a time before 1970.
    for (const char* text : {"20270101000000+0900Z", "20270101000000Z+0900", "20270101000000.Z", "20270101000000,Z",
                             "20270101000000.5+0900Z", "0garbage", "00000000000000Z", "0000000000000000Z"}) {
        EXPECT_EQ(time.fromASN1Object(tlv(0x18, {text})), 3) << text;
    }
    // The text is sound; the UTCTime tag alone causes the failure, at an earlier step than a bad
    // text.
    EXPECT_EQ(time.fromASN1Object(tlv(0x17, {"20000101000000Z"})), 2);
}

TEST(ASN1GeneralizedTime, TakesEarlyDatesOnlyWhereAsked) {
    const ByteString der = tlv(0x18, {"19600101000000Z"});
    ASN1GeneralizedTime strict;
    EXPECT_EQ(strict.fromASN1Object(der, Copy::No), 4);
    // The object that refuses this date when decoding takes the same text from its setter.
    EXPECT_EQ(strict.setValue("19600101000000Z"), 0);

    ASN1GeneralizedTime lenient(Before1970::Accept);
    // A known value of 5 first shows that the -1 below comes from decoding the 1960 date.
    ASSERT_EQ(lenient.setGMTTime(5), 0);
    ASSERT_EQ(lenient.fromASN1Object(der), 0);
    EXPECT_EQ(lenient.m_GMTTime, -1);
}

TEST(ASN1GeneralizedTime, WritesFourDigitYearsWithoutAFraction) {
    ASN1GeneralizedTime time;
    ASSERT_EQ(time.setValue("20000101000000.5Z"), 0);
    ASSERT_EQ(time.setGMTTime(253'402'300'799), 0);
    EXPECT_EQ(time.m_nFraction, 0);
    // One second past the end of 9999 would need a five-digit year.
    EXPECT_EQ(time.setGMTTime(253'402'300'800), 1);
    EXPECT_EQ(time.setGMTTime(-1), 1);
    EXPECT_EQ(time.setValue("00000000000000Z"), 1);
    EXPECT_EQ(time.toASN1Object(), tlv(0x18, {"99991231235959Z"}));
}

}  // namespace
}  // namespace Halyard::test
