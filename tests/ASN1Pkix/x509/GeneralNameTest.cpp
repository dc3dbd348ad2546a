/*
 * Builds general names through setters and reads them from DER, checking the encoding, the
 * refusals and the error texts. Getters return an empty value on failure, so the status is what
 * tells an error from a value that really is empty. Some faults stop the decode itself, and others
 * show up when a getter turns the value into text.
 */
#include "ASN1Pkix/name/RRDNSequence.h"
#include "ASN1Pkix/x509/RGeneralNames.h"
#include "support/Decoding.h"

namespace Halyard::test {
namespace {

TEST(GeneralName, IsBuiltFromAnAddressOrAName) {
    const ByteString korea = hex("300D 310B 3009 0603550406 13024B52");
    RGeneralName name;
    RGeneralNames names;
    EXPECT_EQ(names.add(name), 1);
    EXPECT_THAT(names.errorText().c_str(), testing::EndsWith("Any component does not chosen."));

    ASSERT_EQ(name.setDirectoryName("c=KR"), 0);
    EXPECT_EQ(names.add(name), 0);
    ASSERT_EQ(name.setRFC822Name("abc"), 0);
    // Both failing setters must leave the earlier name abc in place. The mask below shows this,
    // and so do the octets 616263 in the encoded list.
    EXPECT_EQ(name.setRFC822Name("a\nb"), 1);
    EXPECT_EQ(name.setDirectoryName("no name"), 1);
    EXPECT_EQ(name.m_ucBitMask, RGeneralName::kRfc822Name);
    EXPECT_EQ(names.add(name), 0);
    EXPECT_EQ(names.toASN1Object(), tlv(0x30, {tlv(0xA4, {korea}), hex("8103 616263")}));

    Decoded<RRDNSequence> record(korea);
    ASSERT_EQ(name.setDirectoryName(record), 0);
    // A name is a CHOICE and cannot lose its own tag, so the requested [1] goes around the [4]
    // instead of replacing it.
    name.setImplicitTag(1);
    EXPECT_EQ(name.toASN1Object(), tlv(0xA1, {tlv(0xA4, {korea})}));
}

TEST(GeneralName, RefusesWhatItCannotRead) {
    const char* const kNone = "Any component is not chosen.";
    expectRefusals<RGeneralName>({
        {hex("A300"), 3, kNone},
        {hex("A500"), 3, kNone},
        {hex("8900"), 3, kNone},
        {hex("3000"), 3, kNone},
        {hex("8105 61"), 2},
        // A directoryName is one Name under a constructed [4], or nothing.
        {hex("A404 3002 0500"), 4},
        {hex("A400"), 4},
        {hex("8402 3000"), 4},
        {hex("A402 3100"), 4},
        {hex("A404 3002 3000"), 4},
    });

    const struct {
        const char* der;
        int status;
    } otherNames[] = {
        {"", 1},
        {"A005 06032A0304", 1},
        {"A007 06032A0304 0400", 1},
        {"A007 060180 A0020500", 2},  // the type cannot be read
        // X.690 8.14.2: the EXPLICIT [0] holds one element, and nothing after it.
        {"A007 06032A0304 A000", 1},
        {"A00B 06032A0304 A004 0500 0500", 1},
        {"A009 06032A0304 8002 0500", 1},  // primitive
    };
    for (const auto& [der, status] : otherNames) {
        RGeneralName name;
        // The decode result is left unchecked, because an empty input has no name to read and the
        // getter must still answer with a status.
        name.fromASN1Object(hex(der));
        ByteString typeId;
        EXPECT_TRUE(name.getOtherName(typeId).empty());
        EXPECT_EQ(name.status(), status) << der;
    }

    // A Name without any parts is valid, so its empty text comes with status 0.
    Decoded<RGeneralName> empty(hex("A402 3000"));
    EXPECT_TRUE(empty.getDNformDirectoryName().empty());
    EXPECT_EQ(empty.status(), 0);
}

TEST(GeneralName, AValueWithoutATextFailsItsGetter) {
    // An implicit [8] replaces the identifier's own tag, so just the contents are wrapped. These
    // 25 arcs have no text, while the 20 arcs at the end of the test do.
    const ByteString kTwentyFiveArcs =
        tlv(0x88, {derContents(derOid("1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17.18.19.20.21.22.23.24.25"))});
    // The first identifier ends in the middle of an arc and the third has no octets. The last case
    // is a common name typed as UniversalString, which needs four octets for each character but
    // has two.
    const struct {
        ByteString der;
        const char* complaint;
    } cases[] = {
        {hex("8801 80"), "getRegisteredID-asnRegisteredID(1),"},
        {kTwentyFiveArcs, "getRegisteredID-asnRegisteredID(1),"},
        {hex("8800"), "getRegisteredID-asnRegisteredID(1),"},
        {tlv(0xA4, {tlv(0x30, {tlv(0x31, {tlv(0x30, {derOid("2.5.4.3"), hex("1c02 6162")})})})}),
         "getDNformDirectoryName-rdnSequence(1),Make DN String failed."},
    };
    for (const auto& c : cases) {
        Decoded<RGeneralName> name(c.der);
        const ByteString text =
            name.m_ucBitMask == RGeneralName::kRegisteredId ? name.getRegisteredID() : name.getDNformDirectoryName();
        EXPECT_EQ(name.status(), 1) << toHex(c.der).c_str();
        EXPECT_TRUE(text.empty());
        EXPECT_THAT(name.errorText().c_str(), testing::HasSubstr(c.complaint));
    }
    Decoded<RGeneralName> fine(tlv(0x88, {derContents(derOid("1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17.18.19.20"))}));
    EXPECT_EQ(fine.getRegisteredID(), "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20");
    EXPECT_EQ(fine.status(), 0);
}

}  // namespace
}  // namespace Halyard::test
