/*
 * Tests the certificate, time, extension and certificate list records on a real certificate and on
 * edited copies of it. The common demand is that whatever is accepted encodes back unchanged,
 * since the signature covers the received octets, save for indefinite lengths and an explicit
 * FALSE, which turn into DER. Further tests fix the status and error text for each wrong field,
 * and what happens when a record is reused. Edits address an element by its path of child indexes:
 * {0, 4, 1} is the end of the validity in a certificate.
 */
#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/x509/RCertificates.h"
#include "ASN1Pkix/x509/RExtension.h"
#include "support/Decoding.h"
#include "support/ErrorChain.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

constexpr i64 k2020 = 1'577'836'800;
// Midnight UTC on 1 January 2050, the first moment that UTCTime, with its two-digit year, cannot
// express.
constexpr i64 k2050 = 2'524'608'000;

const ByteString& alice() {
    return TestPki::alice().certificate;
}

ByteString utcTime(const char* text) {
    return tlv(0x17, {text});
}

ByteString generalTime(const char* text) {
    return tlv(0x18, {text});
}

TEST(Certificate, GivesItsFieldsAndOutlivesACopiedInput) {
    // The argument is a temporary that is gone after this statement, so the checks below fail if
    // the record merely points into it.
    Decoded<RCertificate> certificate{ByteString(alice())};
    RTBSCertificate& tbs = certificate.m_tbsCertificate;
    EXPECT_EQ(tbs.m_ucBitMask, RTBSCertificate::kHasVersion | RTBSCertificate::kHasExtensions);
    // Versions count from zero, so 2 means v3.
    EXPECT_EQ(tbs.m_version.getIntValue(), 2);
    EXPECT_EQ(tbs.getSerialNumber(), hex("1001"));
    EXPECT_EQ(tbs.m_validity.m_notBefore.m_time, k2020);
    EXPECT_EQ(tbs.m_subjectPublicKeyInfo.toASN1Object(), TestPki::alice().publicKey());
    // The BIT STRING's first octet counts unused bits and is not part of the signature.
    EXPECT_EQ(certificate.getSignature(), derContents(derAt(alice(), {2})).view().from(1));
    EXPECT_EQ(certificate.toASN1Object(), alice());
}

TEST(Certificate, OptionalFieldsComeAndGoInAReusedRecord) {
    const ByteString v3 = derAt(alice(), {0});
    const ByteString extensions = derAt(v3, {7});
    // The extensions go first: taking out element 0 earlier would shift them from index 7 to 6.
    const ByteString v1 = derReplace(derReplace(v3, {7}, {}), {0}, {});
    // The unique IDs, tags [1] and [2], have to stand before the extensions.
    const ByteString uniqueIds = derReplace(v3, {7}, ByteString::concat({hex("8102 00AA 8202 00BB"), extensions}));

    Decoded<RTBSCertificate> tbs(uniqueIds);
    EXPECT_EQ(tbs.m_ucBitMask, 0x0Fu);
    EXPECT_EQ(tbs.toASN1Object(), uniqueIds);

    // Going from the fullest form to the barest shows that each optional field is reset, with the
    // version back at its default 0.
    ASSERT_EQ(tbs.fromASN1Object(v1), 0);
    EXPECT_EQ(tbs.m_ucBitMask, 0u);
    EXPECT_EQ(tbs.m_version.getIntValue(), 0);
    EXPECT_EQ(tbs.m_extensions.count(), 0);
    EXPECT_EQ(tbs.toASN1Object(), v1);

    // What stands out of order is refused, and the record read again as it comes.
    EXPECT_EQ(tbs.fromASN1Object(derReplace(v3, {7}, ByteString::concat({extensions, hex("8102 00AA")}))), 29);
    ASSERT_EQ(tbs.fromASN1Object(v3), 0);
    EXPECT_EQ(tbs.toASN1Object(), v3);
}

TEST(Certificate, NamesTheFieldThatIsWrong) {
    const ByteString tbs = derAt(alice(), {0});
    const ByteString noExtensions = derReplace(tbs, {7}, {});
    expectWrongTypeSteps<RCertificate>(alice(), {5, 8, 11});
    // The first two statuses are both 7: a version of the wrong type is taken for an absent one,
    // so the serial number step reports it.
    expectWrongTypeSteps<RTBSCertificate>(tbs, {7, 7, 10, 13, 16, 19, 22});
    expectWrongTypeSteps<RValidity>(derAt(tbs, {4}), {4, 6});
    // In the second case the version is kept but the key is removed, leaving six components, as
    // many as a v1 certificate needs, so the version is read as the serial number. In the third
    // the [3] wrapper is right but holds a NULL.
    expectRefusals<RTBSCertificate>({
        {hex("3003 020101"), 2, "nCount(2),At least 6 components are required."},
        {derReplace(noExtensions, {6}, {}), 7, "serialNumber component is not ASN1_TAG_INTEGER."},
        {derReplace(tbs, {7}, hex("A302 0500")), 28, "m_extensions"},
    });

    RCertificate certificate;
    // A fault inside the tbsCertificate gives 4, against 5 when the component itself has the wrong
    // type. The caller gets only this outermost status; the chain lists the steps from there down
    // to the time.
    EXPECT_EQ(certificate.fromASN1Object(derReplace(alice(), {0, 4, 1}, derInteger(1))), 4);
    EXPECT_EQ(errorChain(certificate),
              "RCertificate::fromASN1Object-m_tbsCertificate(4),RTBSCertificate::fromASN1Object-m_validity(15),"
              "RValidity::fromASN1Object-m_notAfter(6),RTime::fromASN1Object-asnObj(4),Unknown component is chosen.");
}

TEST(Certificate, IndefiniteLengthsComeBackAsDer) {
    const std::vector<ByteString> parts = derChildren(alice());
    // Both the certificate and its tbsCertificate get indefinite lengths, so the two headers must
    // be rewritten with definite ones.
    const ByteString ber = indefiniteTlv(0x30, {indefiniteTlv(0x30, {derContents(parts[0])}), parts[1], parts[2]});
    EXPECT_EQ(Decoded<RCertificate>(ber).toASN1Object(), alice());
}

TEST(Certificate, RefusesEveryTruncationAndEndlessNesting) {
    forEachTruncation(alice(), [](ByteView cut) { EXPECT_EQ(RCertificate().fromASN1Object(cut, Copy::No), 1); });
    // With the outer length mended the cut reaches the field decoders.
    forEachTruncation(derContents(alice()),
                      [](ByteView cut) { EXPECT_NE(RCertificate().fromASN1Object(tlv(0x30, {cut})), 0); });

    // A million nested open SEQUENCEs, enough to exhaust the stack of a decoder that recursed once
    // per level. Alone they never end and give 1; with two zero octets per level every one is
    // closed, and the refusal comes at 2 instead.
    std::string nested;
    for (int i = 0; i < 1'000'000; ++i) nested += "\x30\x80";
    EXPECT_EQ(RCertificate().fromASN1Object(nested), 1);
    EXPECT_EQ(RCertificate().fromASN1Object(nested + std::string(nested.size(), '\0')), 2);
}

TEST(Time, IsWrittenBackAsReceived) {
    // The cases cover missing seconds, a zone offset (09:00 at +0900 is midnight UTC), a dropped
    // fraction, the last second of 9999 and dates before 1970. In UTCTime the year 50 means 1950.
    const struct {
        ByteString der;
        i64 time;
    } cases[] = {
        {utcTime("491231235959Z"), k2050 - 1},      {utcTime("2001010000Z"), k2020},
        {utcTime("200101090000+0900"), k2020},      {utcTime("500101000000Z"), -1},
        {generalTime("20200101000000.25Z"), k2020}, {generalTime("99991231235959Z"), 253'402'300'799},
        {generalTime("19600101000000Z"), -1},       {generalTime("00010101000000Z"), -1},
    };
    RTime time;
    for (const auto& [der, seconds] : cases) {
        ASSERT_EQ(time.fromASN1Object(ByteString(der), Copy::No), 0);
        EXPECT_EQ(time.m_time, seconds);
        // Times before 1970 all read as -1, so the original text is kept as the only record of the
        // date; for the others it stays empty.
        EXPECT_EQ(time.m_timeText, seconds < 0 ? derContents(der) : ByteString());
        EXPECT_EQ(time.toASN1Object(), der);
    }
}

TEST(Time, IsWrittenAfreshOnceChanged) {
    Decoded<RTime> time(utcTime("2001010000Z"));
    // Changing the type alone forces a new encoding, which now has four year digits and the
    // seconds that the input lacked.
    time.m_ucBitMask = RTime::kGeneralTime;
    EXPECT_EQ(time.toASN1Object(), generalTime("20200101000000Z"));
    // setTime picks the type by date and overrides the one set above: UTCTime through 2049,
    // GeneralizedTime from 2050.
    time.setTime(k2050 - 1);
    EXPECT_EQ(time.toASN1Object(), utcTime("491231235959Z"));
    time.setTime(k2050);
    EXPECT_EQ(time.toASN1Object(), generalTime("20500101000000Z"));

    Decoded<RTime> early(utcTime("600101000000Z"));
    // For a date before 1970 the text is what gets written, so changing it changes the output, and
    // text that is no time is refused.
    early.m_timeText = "610101000000Z";
    EXPECT_EQ(early.toASN1Object(), utcTime("610101000000Z"));
    early.m_timeText = "soon";
    EXPECT_TRUE(early.toASN1Object().empty());
    EXPECT_EQ(early.status(), 1);

    RTime unset;
    EXPECT_TRUE(unset.toASN1Object().empty());
    EXPECT_EQ(unset.status(), 3);
    expectRefusals<RTime>({{utcTime("201301000000Z"), 2, "month error"}, {generalTime("2020Z"), 3}, {{}, 4}});
}

// A time is a choice between two types told apart by their tags. Replacing that tag would lose the
// type, so even setImplicitTag yields a wrapper around the whole element.
TEST(Time, ItsOwnTagIsAlwaysExplicit) {
    const ByteString wrapped = tlv(0xA1, {utcTime("200101000000Z")});
    RTime time;
    time.setImplicitTag(1);
    time.setTime(k2020);
    EXPECT_EQ(time.toASN1Object(), wrapped);
    // Clears the value, so that finding it again proves it was read from the input.
    time.m_time = 0;
    EXPECT_EQ(time.fromASN1Object(wrapped), 0);
    EXPECT_EQ(time.m_time, k2020);
    // Nothing, a lone tag, an empty wrapper, and a length that announces four octets but has one.
    for (const char* cut : {"", "A1", "A100", "A18400"}) EXPECT_EQ(time.fromASN1Object(hex(cut)), 4) << cut;
}

// BER allows any non-zero octet for TRUE where DER allows only FF, and the received one must be
// written back as it came. An explicit FALSE is the default and is dropped, so it comes back as
// the plain form.
TEST(Extension, AnyNonZeroOctetMakesItCritical) {
    const ByteString plain = hex("3009 0603551D13 04023000");
    const auto flagged = [](const char* octet) {
        return tlv(0x30, {hex("0603551D13 0101"), hex(octet), hex("04023000")});
    };

    // One record reads all the inputs, so a critical flag left over from the first loop would fail
    // the second.
    RExtension extension;
    for (const char* octet : {"FF", "01", "7F"}) {
        ASSERT_EQ(extension.fromASN1Object(flagged(octet)), 0);
        EXPECT_TRUE(extension.isCritical());
        EXPECT_EQ(extension.toASN1Object(), flagged(octet));
    }
    for (const ByteString& der : {plain, flagged("00")}) {
        ASSERT_EQ(extension.fromASN1Object(der), 0);
        EXPECT_FALSE(extension.isCritical());
        EXPECT_EQ(extension.toASN1Object(), plain);
    }

    RExtension built;
    ASSERT_EQ(built.setExtensionID(oid::kBasicConstraints), 0);
    built.m_extnValue.setValue(hex("3000"));
    EXPECT_EQ(built.toASN1Object(), plain);

    expectWrongTypeSteps<RExtension>(flagged("FF"), {5, 8, 11});
    // Too few components, then four of them, and last a critical flag with no value after it,
    // which fails at 11 like a value of the wrong type.
    expectRefusals<RExtension>({
        {hex("3005 0603551D13"), 2, "The number of components is not 2 or 3."},
        {derReplace(flagged("FF"), {2}, hex("0400 0400")), 2},
        {hex("3008 0603551D13 0101FF"), 11},
    });
}

TEST(CertificateList, KeepsCertificatesInOrderAndUnchanged) {
    const ByteString& ca = TestPki::ca().certificate;
    // A time without seconds: rewriting it would break the signature.
    const ByteString odd = derReplace(alice(), {0, 4, 0}, utcTime("2001010000Z"));
    Decoded<RCertificate> first(odd), second(ca);
    RCertificate incomplete;
    RPCaPubs list;
    EXPECT_EQ(list.add(first), 0);
    // A certificate that cannot be encoded is refused and leaves no gap: the list below holds just
    // the other two, in the order they were added.
    EXPECT_EQ(list.add(incomplete), 1);
    EXPECT_EQ(list.add(second), 0);
    EXPECT_EQ(list.toASN1Object(), tlv(0x30, {odd, ca}));

    // A user certificate followed by a SEQUENCE of further ones, here only the CA's.
    const ByteString pair = tlv(0x30, {alice(), tlv(0x30, {ca})});
    RCertificates path;
    ASSERT_EQ(path.fromASN1Object(ByteString(pair), Copy::No), 0);
    EXPECT_EQ(path.m_userCertificate.toASN1Object(), alice());
    EXPECT_EQ(path.m_certificationPath[0], ca);
    expectWrongTypeSteps<RCertificates>(pair, {5, 8});
}

}  // namespace
}  // namespace Halyard::test
