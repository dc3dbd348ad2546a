/*
 * Exercises the base of the SEQUENCE records and of SET OF through two small types, RSample and
 * RNumbers, that have no other use. RSample's decode and encode list the same fields in grammar
 * order, and the tests check presence bits, tagging, borrowing, round trips and the step reported
 * for a failure. The first failure decides the returned step, and the error chain leads from the
 * record down to the member that failed.
 */
#include <gmock/gmock.h>

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"
#include "ASN1Pkix/SetOf.h"
#include "support/Bytes.h"
#include "support/ErrorChain.h"

namespace Halyard::test {
namespace {

using testing::EndsWith;
using testing::StartsWith;

// The name given to the constructor heads the error chain, as in "RNumbers::add-data(1)".
struct RNumbers : SetOf {
    RNumbers() : SetOf("RNumbers") {}
    int add(ASN1Value& number) { return addElement(number); }
};

/// Sample ::= SEQUENCE {
///     version  [0] EXPLICIT INTEGER OPTIONAL,
///     first    INTEGER OPTIONAL,
///     serial   INTEGER,
///     numbers  [1] IMPLICIT SET OF INTEGER OPTIONAL,
///     extra    [2] EXPLICIT ANY OPTIONAL }
struct RSample : SETCodeBase {
    // One bit for an optional field, so values add up: a record with all four has 1 + 2 + 4 + 8 =
    // 15 in m_ucBitMask. The required m_serial has none.
    enum : unsigned { kHasVersion = 1, kHasFirst = 2, kHasNumbers = 4, kHasExtra = 8 };

    RSample() : SETCodeBase("RSample") {}

    // The member gets a copy, so the caller's set may be destroyed afterwards, and the bit makes
    // encode write it.
    int setNumbers(RNumbers& numbers) { return markPresent(kHasNumbers, copyMember(m_numbers, "m_numbers", numbers)); }

    int decode(ByteView der, Copy copy) override {
        // The calls must follow the grammar's order, as the reader moves through the components
        // once. The step numbers are what fromASN1Object returns on failure.
        SequenceReader in(*this, der, copy);
        // An empty SEQUENCE stops here with step 2, before any field is looked at.
        in.atLeast(1);
        in.optional(kHasVersion, m_version, "m_version", tagged(0), {.decode = 3});
        // m_first and m_serial have the same tag. With a single INTEGER this optional field has to
        // stay absent, or the required one would find nothing: 3003 020109 gives serial 9 and no
        // presence bit.
        in.optional(kHasFirst, m_first, "m_first", Tag::Integer, {.decode = 4});
        // A wrong tag gives 6 and a value that fails to decode gives 5.
        in.field(m_serial, "m_serial", Tag::Integer, {.tag = 6, .decode = 5});
        in.optional(kHasNumbers, m_numbers, "m_numbers", implicitTag(1), {.decode = 7});
        in.trailing(kHasExtra, m_extra, "m_extra", wrappedIn(2), {.tag = 8});
        return in.result();
    }

    int encode(DerBuilder& der) override {
        SequenceWriter out(*this, der);
        // These steps are numbered apart from those of decode: a failure of m_serial is 3 here,
        // but 5 or 6 there.
        out.optional(kHasVersion, m_version, "m_version", 1);
        out.optional(kHasFirst, m_first, "m_first", 2);
        out.field(m_serial, "m_serial", 3);
        out.optional(kHasNumbers, m_numbers, "m_numbers", 4);
        // m_extra is raw DER without a presence of its own, so the bit alone decides whether the
        // [2] wrapper is written.
        if (has(kHasExtra)) out.wrapped(2, m_extra);
        return out.finish();
    }

    ASN1Integer m_version, m_first, m_serial;
    RNumbers m_numbers;
    ByteString m_extra;
};

TEST(Record, FindsItsOptionalFieldsAndEncodesBackTheSame) {
    const std::pair<const char*, unsigned> cases[] = {
        {"3016 a003020102 020108 020109 a103020101 a2040402aabb", 15},
        {"3003 020109", 0},  // the only INTEGER is the required one
        {"3006 020108 020109", 2},
        {"3008 a003020102 020109", 1},
        {"a105 3003 020109", 0},
        {"3003 020109", 0},
    };
    RSample sample;  // reused, so that stale presence bits or tagging show
    for (const auto& [der, present] : cases) {
        ASSERT_EQ(sample.fromASN1Object(hex(der)), 0) << der;
        EXPECT_EQ(sample.m_ucBitMask, present) << der;
        EXPECT_EQ(sample.m_serial.getIntValue(), 9) << der;
        EXPECT_EQ(sample.toASN1Object(), hex(der));
    }

    // The caller has to say that a0 replaces the SEQUENCE tag, for the octets alone could also be
    // an explicit wrapper. The indefinite length read here is written back as a definite one.
    sample.m_ucImplicit = true;
    ASSERT_EQ(sample.fromASN1Object(hex("a080 020107 0000")), 0);
    EXPECT_EQ(sample.toASN1Object(), hex("a003 020107"));
}

TEST(Record, TheFirstFailureIsTheOneReported) {
    const struct {
        const char* der;
        int step;
        const char *start, *end;
    } cases[] = {
        {"3100", 1, "asnSeq(1),ASN1Sequence::", "is not ASN1_TAG_SEQUENCE"},
        {"3000", 2, "asnSeq(2)", "At least 1 component is required."},
        {"3006 a0020500 0500", 3, "m_version(3),ASN1Integer::", "is not ASN1_TAG_INTEGER"},
        {"3002 0500", 6, "asnSeq(6)", "serial component is not ASN1_TAG_INTEGER."},
        {"300b 020108 020109 a103020501", 7, "m_numbers(7),RNumbers::fromASN1Object-m_set(1),ASN1Set::", "Error"},
        {"3008 020108 020109 a300", 8, "asnSeq(8)", "extra option number is not 2."},
        // What no field takes fails at the step after the highest that the record names.
        {"300e 020108 020109 a2040402aabb 0500", 9, "asnSeq(9)", "Component No(3) is none of the fields."},
        {"3011 020108 020109 a2040402aabb a103020101", 9, "asnSeq(9)", "Component No(3) is none of the fields."},
    };
    for (const auto& c : cases) {
        RSample sample;
        EXPECT_EQ(sample.fromASN1Object(hex(c.der)), c.step) << c.der;
        EXPECT_THAT(errorChain(sample), StartsWith(std::string("RSample::fromASN1Object-") + c.start));
        EXPECT_THAT(errorChain(sample), EndsWith(c.end));
        EXPECT_THAT(sample.errorText().c_str(), StartsWith("[RecordBaseTest.cpp:"));
    }

    RSample sample;
    // Implicit mode without a tag from a decoded value makes the member's encoding fail. The
    // record then returns nothing at all rather than the part already written.
    sample.m_serial.m_ucTaggedType = TagMode::Implicit;
    EXPECT_TRUE(sample.toASN1Object().empty());
    EXPECT_EQ(sample.status(), 3);
    EXPECT_THAT(errorChain(sample), StartsWith("RSample::toASN1Object-m_serial(3),ASN1Integer::toASN1Object-"));
}

TEST(Record, BorrowsOnlyWhenAsked) {
    ByteString der = hex("3003 020109");
    RSample borrowing;
    RSample owning;
    ASSERT_EQ(borrowing.fromASN1Object(der, Copy::No), 0);
    ASSERT_EQ(owning.fromASN1Object(der), 0);
    // Index 4 is the content octet of the INTEGER, after 30 03 02 01. The borrowing record sees
    // the change through its view of der.
    der[4] = 1;
    EXPECT_EQ(borrowing.m_serial.getIntValue(), 1);
    EXPECT_EQ(owning.m_serial.getIntValue(), 9);
}

TEST(Record, ASetterTakesAValueThatCameWithAnImplicitTag) {
    RSample sample;
    sample.m_serial.setValue(9);
    {
        RNumbers numbers;
        // The set arrives under [1], the tag it also has in RSample. Encoding must give a106 once,
        // without a second wrapper.
        numbers.m_ucImplicit = true;
        ASSERT_EQ(numbers.fromASN1Object(hex("a106 020102 020101")), 0);
        ASSERT_EQ(sample.setNumbers(numbers), 0);
    }
    EXPECT_EQ(sample.m_numbers.count(), 2);
    EXPECT_EQ(sample.toASN1Object(), hex("300b 020109 a106 020102 020101"));
}

TEST(Record, StepsOverAHeaderThatIsWhole) {
    // Only the header has to be whole: 820100 announces 256 octets, and the single aa behind it is
    // still accepted. On failure the view stays where it was.
    const struct {
        const char* der;
        int result;
        const char* rest;
    } cases[] = {
        {"a0 820100 aa", 0, "aa"}, {"a0 80 aa", 0, "aa"}, {"", 1, ""}, {"a0", 2, "a0"}, {"a08201", 2, "a08201"}};
    for (const auto& c : cases) {
        const ByteString der = hex(c.der);
        ByteView rest = der;
        EXPECT_EQ(RSample().skipTagLength(rest), c.result) << c.der;
        EXPECT_EQ(rest, hex(c.rest));
    }
}

TEST(SetOf, KeepsTheOrderOfItsElementsAndRefusesBadOnes) {
    RNumbers numbers;
    ASN1Integer number;
    // Added in descending order, so that a sorting encoder would show: the output keeps 2 before
    // 1.
    for (const int value : {2, 1}) {
        number.setValue(value);
        ASSERT_EQ(numbers.add(number), 0);
    }
    ASN1Object untyped;
    EXPECT_EQ(numbers.add(untyped), 1);
    EXPECT_THAT(errorChain(numbers), StartsWith("RNumbers::add-data(1),"));
    EXPECT_EQ(numbers.toASN1Object(), hex("3106 020102 020101"));

    // Indexes start at 0, so 2 is one past the end of a set of two. The successful get(1) below
    // clears the status that this failure leaves.
    EXPECT_TRUE(numbers.get(2).empty());
    EXPECT_EQ(errorChain(numbers),
              "RNumbers::get-m_set(2),ASN1Set::getComponent-index(2),Component No(2) <= index(2) Error");
    EXPECT_EQ(numbers.get(1), hex("020101"));
    EXPECT_EQ(numbers.status(), 0);

    // The second INTEGER claims five octets and has none. The two elements held before are dropped
    // as well, so the count is 0.
    EXPECT_EQ(numbers.fromASN1Object(hex("3105 020101 0205")), 1);
    EXPECT_EQ(numbers.count(), 0);
}

}  // namespace
}  // namespace Halyard::test
