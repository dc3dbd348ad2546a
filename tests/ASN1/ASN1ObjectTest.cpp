/*
 * Checks the BER reader and DER writer of ASN1Object on octets spelled in hex, and the typed
 * objects built on it where the type changes the outcome. A decode returns 0 or the number of the
 * step that failed; the tests then look at the tag fields and the value it left, or at the text of
 * the error chain. m_ucImplicit has to be set before a decode, since it decides how a constructed
 * tagged element is read. Encoding tests go the other way, and some feed the written octets back
 * in. identifierOf builds tag octets independently of the code under test.
 */
#include "ASN1/ASN1Object.h"

#include <gmock/gmock.h>

#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1/ASN1Set.h"
#include "support/Der.h"
#include "support/ErrorChain.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

using testing::EndsWith;
using testing::HasSubstr;

// A number of -1 goes with an element that has no tag beyond its type, and Tag::None with a type
// that the octets do not tell. For an explicit tag the value starts after both headers: a0 03
// 020101 gives an INTEGER with value 01. The ffff behind the first element does not disturb it,
// and five length octets are accepted where they amount to 1.
TEST(ASN1Object, DecodesEveryFormOfTagAndLength) {
    const struct {
        const char* ber;
        TagMode mode;
        int number;
        Tag type;
        const char* value;
    } cases[] = {
        {"02 01 05 ffff", TagMode::None, -1, Tag::Integer, "05"},
        {"04 85 0000000001 aa", TagMode::None, -1, Tag::OctetString, "aa"},
        {"30 80 020101 0000", TagMode::None, -1, Tag::Sequence, "020101"},
        {"30 80 04020000 a080 3080 0000 0000 9f2000 0000", TagMode::None, -1, Tag::Sequence,
         "04020000 a080 3080 0000 0000 9f2000"},
        {"81 01 aa", TagMode::Implicit, 1, Tag::None, "aa"},
        {"a0 03 020101", TagMode::Explicit, 0, Tag::Integer, "01"},
        {"a2 80 3080 0500 0000 0000", TagMode::Explicit, 2, Tag::Sequence, "0500"},
        {"a0 00", TagMode::Explicit, 0, Tag::None, ""},
        {"a0 03 8101aa", TagMode::Explicit, 0, Tag::None, "8101aa"},
        {"9f8148 01 aa", TagMode::Implicit, 200, Tag::None, "aa"},
        {"bfffff7f 03 020101", TagMode::Explicit, 0x1FFFFF, Tag::Integer, "01"},
        {"7f21 03 020101", TagMode::Explicit, 33, Tag::Integer, "01"},
        {"5f21 03 020101", TagMode::Implicit, 33, Tag::None, "020101"},
    };
    ASN1Object object;  // reused, so that anything left from the last element shows
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ber);
        ASSERT_EQ(object.fromASN1Object(hex(c.ber)), 0);
        EXPECT_EQ(object.m_ucTaggedType, c.mode);
        EXPECT_EQ(object.m_nOptionTagNo, c.number);
        EXPECT_EQ(object.m_ucPrimitiveTag, c.type);
        EXPECT_EQ(object.getValue(), hex(c.value));
    }

    // Without the flag these octets were read as [0] around an INTEGER of value 01. With it the
    // inner header is not opened, and 020101 stays whole as the value.
    object.m_ucImplicit = true;
    ASSERT_EQ(object.fromASN1Object(hex("a0 03 020101")), 0);
    EXPECT_EQ(object.m_ucTaggedType, TagMode::Implicit);
    EXPECT_EQ(object.getValue(), hex("020101"));
}

/// The identifier octets of [number] in the class of `classOctet`, in the short form where it has one.
ByteString identifierOf(u8 classOctet, u32 number) {
    ByteString octets;
    // The low five bits hold numbers up to 30. The value 31 there announces the long form, so 31
    // itself already needs it.
    if (number < 31) {
        octets += static_cast<u8>(classOctet | number);
        return octets;
    }
    octets += static_cast<u8>(classOctet | 0x1F);
    // Groups of seven bits, highest first, with leading zero groups left out. For class octet 0x80
    // and number 200 the shifts 21 and 14 give nothing, 200 >> 7 gives 81 and the last group 48,
    // so the result is 9f 81 48. Starting at 21 covers numbers below 2^28.
    for (int shift = 21; shift > 0; shift -= 7) {
        if (number >> shift != 0) octets += static_cast<u8>(0x80 | (number >> shift & 0x7F));
    }
    // The last group goes without the 0x80 bit, which is what ends the number. It is written even
    // when it is zero.
    octets += static_cast<u8>(number & 0x7F);
    return octets;
}

// Each row is tried under several numbers, so the result may depend only on the class octet, the
// constructed bit and m_ucImplicit, not on how many octets the number takes. A constructed tag
// reads as explicit unless the flag is set; a primitive one (0x80, 0xC0) reads as implicit without
// it.
TEST(ASN1Object, ReadsEveryTagNumberByOneRule) {
    const struct {
        u8 classOctet;
        const char* rest;  ///< length and content
        bool implicit;
        TagMode mode;
        Tag type;
        const char* value;
    } cases[] = {
        {0xA0, "03 020101", false, TagMode::Explicit, Tag::Integer, "01"},
        {0xA0, "03 020101", true, TagMode::Implicit, Tag::None, "020101"},
        {0x60, "03 020101", false, TagMode::Explicit, Tag::Integer, "01"},
        {0x60, "03 020101", true, TagMode::Implicit, Tag::None, "020101"},
        {0xE0, "03 020101", false, TagMode::Explicit, Tag::Integer, "01"},
        {0xE0, "03 020101", true, TagMode::Implicit, Tag::None, "020101"},
        {0x80, "02 aabb", false, TagMode::Implicit, Tag::None, "aabb"},
        {0xC0, "02 aabb", false, TagMode::Implicit, Tag::None, "aabb"},
        {0xA0, "80 020101 0000", false, TagMode::Explicit, Tag::Integer, "01"},
        {0xA0, "80 020101 0000", true, TagMode::Implicit, Tag::None, "020101"},
        {0x60, "80 3080 0500 0000 0000", false, TagMode::Explicit, Tag::Sequence, "0500"},
        {0x60, "80 3080 0500 0000 0000", true, TagMode::Implicit, Tag::None, "3080 0500 0000"},
        {0xA0, "81 03 020101", false, TagMode::Explicit, Tag::Integer, "01"},
    };
    for (const auto& c : cases) {
        // 1 and 30 take the short form, 31 is the first to need the long one, 200 takes two groups
        // and 0x1FFFFF fills three groups completely.
        for (const u32 number : {1u, 30u, 31u, 200u, 0x1FFFFFu}) {
            // The two octets ff at the end belong to no element, so a reader that runs past the
            // end would show them in the value.
            const ByteString ber = ByteString::concat({identifierOf(c.classOctet, number), hex(c.rest), hex("ffff")});
            SCOPED_TRACE(ber.toHex().c_str());
            ASN1Object object;
            object.m_ucImplicit = c.implicit;
            ASSERT_EQ(object.fromASN1Object(ber), 0);
            EXPECT_EQ(object.m_ucTaggedType, c.mode);
            EXPECT_EQ(object.m_nOptionTagNo, static_cast<int>(number));
            EXPECT_EQ(object.m_ucPrimitiveTag, c.type);
            EXPECT_EQ(object.getValue(), hex(c.value));
            // The flag describes the element whose content is the value. Under an explicit tag
            // that is the inner one, so [1] around an INTEGER gives false although the octet 0xA1
            // has the constructed bit.
            EXPECT_EQ(object.m_ucConstructed, c.implicit || c.type == Tag::Sequence);

            // Cuts off the ffff again. firstElement must give the same range with and without
            // octets behind it, and an empty view as soon as the last octet is missing.
            const ByteView whole = ber.view().first(ber.size() - 2);
            EXPECT_EQ(ASN1Object::firstElement(ber), whole);
            EXPECT_EQ(ASN1Object::firstElement(whole), whole);
            EXPECT_TRUE(ASN1Object::firstElement(whole.first(whole.size() - 1)).empty());
        }
    }
}

// Here the type comes from the object, as an implicit tag hides it: the two segments are joined to
// aabb. contentOf knows no type and returns the segments with their headers, without the 0000 that
// ends them.
TEST(ASN1Object, JoinsAConstructedStringUnderAnyTagNumber) {
    for (const u32 number : {3u, 31u, 200u}) {
        ASN1OctetString octets;
        octets.m_ucImplicit = true;
        const ByteString ber = ByteString::concat({identifierOf(0xA0, number), hex("80 0401aa 0401bb 0000")});
        ASSERT_EQ(octets.fromASN1Object(ber), 0) << number;
        EXPECT_EQ(octets.getValue(), hex("aabb"));
        EXPECT_EQ(ASN1Object::contentOf(ber), hex("0401aa 0401bb"));
    }
}

// The step is what fromASN1Object returns; the text may come from a deeper frame with its own
// numbering. So 9f81818101 00 returns 3, while the frame that counts the tag's octets reports
// nTagValue(0).
TEST(ASN1Object, ReportsEachMalformation) {
    // Shared by the rows whose definite length reaches past the octets at hand. The step tells
    // which length it was: 5 and 7 for the long and short form on an explicit tag, 9 and 12 for
    // the long and short form on the element itself.
    const char* const overrun = "nValueLen";
    const struct {
        const char* ber;
        int step;
        const char* text;
    } cases[] = {
        {"02", 1, "nRemainLen(1),ASN1 Format(Length) Error"},
        {"0d 00", 2, "tag(1),Tag(13) is not  ASN1 Member"},
        {"1d 00", 2, "Tag(29)"},
        {"1f 20 00", 2, "Tag(31)"},
        {"9f81818101 00", 3, "nTagValue(0),Too Long(>4)"},
        {"9f81", 3, "nRemainLen(0),Length error."},
        {"a0 82 01", 4, "pRemainLen(4),Wrong length."},
        {"04 82 01", 4, "pRemainLen(4),Wrong length."},
        {"bf20", 5, "nRemainLen(5),Wrong length."},
        {"a0 81 03 0500", 5, overrun},
        {"a0 80 0500", 5, "Value Length(5),Error at finding Indefinitive Length End(0x00 0x00)"},
        {"a0 03 0500", 7, overrun},
        {"a0 01 05 00", 7, "nRemainLen(7),Wrong length."},
        {"9f20", 7, "nRemainLen(7),Wrong length."},
        {"a0 02 0e00", 8, "Tag(14)"},
        {"04 81 02 aa", 9, overrun},
        {"04 84 ffffffff aa", 9, overrun},
        {"04 85 0100000001 aa", 9, overrun},          // 1 in 32 bits
        {"04 89 010000000000000001 aa", 9, overrun},  // 1 in 64 bits
        {"30 80 020101", 10, "Value Length(5)"},
        {"30 80 020101 00", 10, "Value Length(5)"},
        {"30 80 0484fffffffa 0000", 10, "Value Length(5)"},  // in 32 bits, a step back to the same element
        {"30 80 0f00 0000", 10, "checkASN1Member(1)"},
        {"30 80 9f81818101 0000", 10, "GetHighTag(2)"},
        {"30 80 a080 0500", 10, "Value Length(3)"},
        {"30 80 3080 0500", 10, "Value Length(4)"},
        // X.690 8.1.3.2 a: an indefinite length for a constructed element only, wherever it is met.
        {"04 80 0401aa 0000", 13, "Value Length(13),A primitive element has an indefinite length."},
        {"80 80 aa 0000", 13, "A primitive element has an indefinite length."},
        {"30 80 0280 0000 0000", 10, "Value Length(5),A primitive element has an indefinite length."},
        {"a0 80 3080 0480 0000 0000 0000", 5, "A primitive element has an indefinite length."},
        {"04 02 aa", 12, overrun},
        {"a0 03 0402aa bb", 12, overrun},  // the inner element may not leave its wrapper
    };
    for (const auto& c : cases) {
        // A new object for each row, so the chain holds no error of an earlier row.
        ASN1Object object;
        EXPECT_EQ(object.fromASN1Object(hex(c.ber)), c.step) << c.ber;
        EXPECT_THAT(errorChain(object), HasSubstr(c.text)) << c.ber;
    }
}

// An ASN1Integer is used because it also checks what the tag holds. In a0 06 020101 020102 the
// first INTEGER is well formed, yet the whole is refused: taking it alone would silently drop the
// second.
TEST(ASN1Object, AnExplicitTagHoldsExactlyOneElement) {
    const struct {
        const char* ber;
        bool accepted;
    } cases[] = {
        {"a0 03 020101", true},
        {"a0 80 020101 0000", true},
        {"a0 07 2280 020101 0000", false},  // and a constructed INTEGER on its own is refused
        {"a0 06 020101 020102", false},
        {"a0 05 020101 0500", false},
        {"a0 04 020101 00", false},
        {"a0 80 020101 020102 0000", false},
    };
    for (const auto& c : cases) {
        ASN1Integer integer;
        // The typed decoder returns 1 whenever the decode beneath it fails. Which step that was
        // can be seen only in the error chain, as the 11 below.
        EXPECT_EQ(integer.fromASN1Object(hex(c.ber)), c.accepted ? 0 : 1) << c.ber;
        if (c.accepted) {
            EXPECT_EQ(integer.getIntValue(), 1);
        }
    }
    ASN1Integer integer;
    EXPECT_EQ(integer.fromASN1Object(hex("a0 06 020101 020102")), 1);
    EXPECT_THAT(errorChain(integer), HasSubstr("Value Length(11),An EXPLICIT tag holds more than one element."));

    // isOneElement wants the octets to be one complete element with nothing behind it. The last
    // row is a finished empty SEQUENCE, 3080 0000, refused for the single 00 that follows.
    const std::pair<const char*, bool> elements[] = {
        {"020101", true},        {"3080 020101 0000", true}, {"", false}, {"020101 00", false}, {"0201", false},
        {"0280 01 0000", false}, {"3080 0000 00", false},
    };
    for (const auto& [der, one] : elements) EXPECT_EQ(ASN1Object::isOneElement(hex(der)), one) << der;
}

// Finding an indefinite end means passing every nested one first. A reader that called itself for
// each level would run out of stack here, so the depth has to be counted instead.
TEST(ASN1Object, AMillionNestedIndefiniteLengthsNeedNoStack) {
    constexpr size_t kDepth = 1'000'000;
    // Each level takes four octets, two for 30 80 and two for its end. The loop fills only the
    // first half; the zeros left in the second half are the million end marks.
    ByteString ber = ByteString::zeros(4 * kDepth);
    for (size_t i = 0; i < kDepth; ++i) {
        ber[2 * i] = 0x30;
        ber[2 * i + 1] = 0x80;
    }
    ASN1Sequence sequence;
    ASSERT_EQ(sequence.fromASN1Object(ber, Copy::No), 0);
    EXPECT_EQ(sequence.count(), 1);

    ASN1Object object;
    // The headers alone, with no end mark at all. The error text has to stay short as well, so it
    // may not gain a frame for each level.
    EXPECT_EQ(object.fromASN1Object(ber.view().first(2 * kDepth), Copy::No), 10);
    EXPECT_LT(object.errorText().size(), 1000u);
    // The outer SEQUENCE has a correct definite length, but its only component lacks the last end
    // mark. That shows up when the components are walked, hence 3 and not 1.
    EXPECT_EQ(sequence.fromASN1Object(tlv(0x30, {ber.view().first(ber.size() - 2)})), 3);
}

TEST(ASN1Object, RefusesEveryTruncation) {
    const ByteString& certificate = TestPki::alice().certificate;
    // Adds what a certificate may not contain: indefinite lengths inside each other and a long tag
    // number, all behind an explicit [0].
    const ByteString streamed = indefiniteTlv(0xA0, {indefiniteTlv(0x30, {hex("bf8148 80 0500 0000"), certificate})});
    for (const ByteString* whole : {&certificate, &streamed}) {
        ASN1Sequence sequence;
        ASSERT_EQ(sequence.fromASN1Object(*whole), 0);
        // The result is 1 for each part, not 3: the outermost element is found incomplete before
        // its components are looked at.
        forEachTruncation(*whole, [&](ByteView part) { EXPECT_EQ(sequence.fromASN1Object(part, Copy::No), 1); });
    }
}

// The sizes lie on both sides of each change of form: 127 is the last that fits one octet, 128
// needs 81 80, 255 still fits there, and 256 needs 82 01 00.
TEST(ASN1Object, WritesTheShortestLength) {
    const std::pair<size_t, const char*> cases[] = {{0, "0400"},     {127, "047f"},     {128, "048180"},
                                                    {255, "0481ff"}, {256, "04820100"}, {65536, "0483010000"}};
    for (const auto& [size, header] : cases) {
        ASN1OctetString octets;
        octets.setValue(ByteString::zeros(size));
        // Comparing inside EXPECT_TRUE keeps up to 65536 octets out of the message when this
        // fails.
        EXPECT_TRUE(octets.toASN1Object() == ByteString::concat({hex(header), octets.getValue()})) << size;
    }
}

TEST(ASN1Object, WritesItsTaggingAndKeepsTheOneItReads) {
    const struct {
        TagMode mode;
        int number;
        const char* octetString;
        const char* set;
    } cases[] = {
        {TagMode::Implicit, 1, "81 02 0500", "a1 02 0500"},
        {TagMode::Implicit, 30, "9e 02 0500", "be 02 0500"},
        {TagMode::Implicit, 31, "9f1f 02 0500", "9f1f 02 0500"},
        {TagMode::Explicit, 0, "a0 04 04020500", "a0 04 31020500"},
        {TagMode::Explicit, 200, "bf8148 04 04020500", "bf8148 04 31020500"},
    };
    for (const auto& c : cases) {
        // Both objects are taken by value, so each call starts from fresh ones and no tag or value
        // carries over from the last row.
        const auto check = [&](auto written, auto read, const char* der) {
            // As the content of a SET these two octets are one NULL component, so the same value
            // serves both types.
            written.setValue(hex("0500"));
            c.mode == TagMode::Implicit ? written.setImplicitTag(c.number) : written.setExplicitTag(c.number);
            EXPECT_EQ(written.toASN1Object(), hex(der));
            // An implicit tag on a SET, such as a1 02 0500, would otherwise be read as an explicit
            // [1] around a NULL, which is no SET.
            read.m_ucImplicit = c.mode == TagMode::Implicit;
            EXPECT_EQ(read.fromASN1Object(hex(der)), 0) << der;
            // No tag is set on this object; the one written here is the one the decode stored.
            EXPECT_EQ(read.toASN1Object(), hex(der));
        };
        check(ASN1OctetString(), ASN1OctetString(), c.octetString);
        check(ASN1Set(), ASN1Set(), c.set);
    }
}

// A tag alone is not enough: under an explicit tag the inner header needs a type, which a bare
// ASN1Object lacks. Both refusals give empty octets and leave the reason in the status.
TEST(ASN1Object, EncodingNeedsATypeAndATagNumber) {
    ASN1Object untyped;
    untyped.setExplicitTag(0);
    EXPECT_TRUE(untyped.toASN1Object().empty());
    EXPECT_EQ(untyped.status(), 1);

    ASN1Integer integer;
    // Set directly, the mode comes without a number, which setImplicitTag would have supplied.
    integer.m_ucTaggedType = TagMode::Implicit;
    EXPECT_TRUE(integer.toASN1Object().empty());
    EXPECT_EQ(errorChain(integer), "ASN1Integer::toASN1Object-m_nOptionTagNo(2),ASN1 Format Error");
    // With the tag gone the object can be written again, and the success clears the earlier
    // status. An INTEGER that was given no value is written with empty content.
    integer.clearTag();
    EXPECT_EQ(integer.toASN1Object(), hex("0200"));
    EXPECT_EQ(integer.status(), 0);
}

TEST(ASN1Object, AViewLastsUntilTheNextValue) {
    const ByteString der = hex("02 01 05");
    ASN1Integer integer;
    ASSERT_EQ(integer.fromASN1Object(der, Copy::No), 0);
    // The value points into der itself, just behind tag and length. With Copy::No the source must
    // therefore outlive each use of the value.
    EXPECT_EQ(integer.getValue().data(), der.data() + 2);
    integer.setValue(6);
    EXPECT_EQ(integer.getIntValue(), 6);

    ASSERT_EQ(integer.fromASN1Object(der, Copy::No), 0);
    // The source is a temporary that is gone when the next line runs, so the default decode has to
    // keep a copy, also right after a borrowing one.
    ASSERT_EQ(integer.fromASN1Object(hex("02 01 07")), 0);
    EXPECT_EQ(integer.getIntValue(), 7);
}

// A failed decode must not turn the INTEGER into what it met. The implicit [0] of 80 01 05 names
// no type, so the final 02 can only come from the object, not from the OCTET STRING refused
// before.
TEST(ASN1Object, ATypedObjectKeepsItsTypeAfterAWrongElement) {
    ASN1Integer integer;
    EXPECT_EQ(integer.fromASN1Object(hex("02 02 01")), 1);
    EXPECT_EQ(integer.fromASN1Object(hex("a0 03 0401aa")), 2);
    EXPECT_THAT(errorChain(integer), EndsWith("-m_ucPrimitiveTag(2),TagType(4)is not ASN1_TAG_INTEGER"));
    ASSERT_EQ(integer.fromASN1Object(hex("80 01 05")), 0);
    integer.clearTag();
    EXPECT_EQ(integer.toASN1Object(), hex("02 01 05"));
}

}  // namespace
}  // namespace Halyard::test
