/*
 * Encodes certificate extensions by hand, octet by octet, and checks the text and the values that
 * the extension readers draw from them. Each parse method takes the DER of an extension's value,
 * writes a readable text to an output argument and returns 0 or a status number. Some readers also
 * keep values for later calls, such as the locations and issuers of distribution points, and these
 * must belong to the latest parse alone. Failures are checked through errorText, which strings
 * together the sites from the outer call to the inner one.
 */
#include <gmock/gmock.h>

#include "ASN1Pkix/Oids.h"
#include "NvProcess/cert/PAuthKeyIdentUtil.h"
#include "NvProcess/cert/PAuthorityInfoAccess.h"
#include "NvProcess/cert/PCRLDistPointsUtil.h"
#include "NvProcess/cert/PExtKeyUsageUtil.h"
#include "NvProcess/cert/PKeyUsageUtil.h"
#include "NvProcess/cert/PPolicyUtil.h"
#include "NvProcess/cert/PSubAltNameUtil.h"
#include "support/Bytes.h"
#include "support/Der.h"

namespace Halyard::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

constexpr char kIdentifyData[] = "1.2.410.200004.10.1.1";

ByteString sequence(std::initializer_list<ByteView> parts) {
    return tlv(0x30, parts);
}

// The outer A0 picks the otherName choice of a GeneralName, and the inner A0 is the explicit tag
// around its value.
ByteString otherName(std::string_view type, ByteView value) {
    return tlv(0xA0, {derOid(type), tlv(0xA0, {value})});
}

// The tag A4 wraps the Name instead of replacing its SEQUENCE tag, because a Name is a CHOICE and
// cannot be tagged implicitly.
ByteString directoryName(ByteView commonName) {
    return tlv(0xA4, {sequence({tlv(0x31, {sequence({derOid("2.5.4.3"), tlv(0x13, {commonName})})})})});
}

TEST(ExtensionText, UnusualGeneralNames) {
    // Octets that cannot be shown become a question mark, so 610062 reads a?b. An address of 3
    // octets fits no known form and stays in hexadecimal, while 32 octets are an IPv6 address and
    // its mask. An otherName is labelled by its type, and its value stays in hexadecimal unless it
    // is identity data of the expected structure.
    const std::pair<ByteString, const char*> cases[] = {
        {hex("8101 00"), "RFC822 Name=?"},
        {hex("8603 610062"), "URL=a?b"},
        {hex("8703 0a00ff"), "IP Address=0a00ff"},
        {hex("8720 20010db8 000000000000000000000000 ffffffff 000000000000000000000000"),
         "IP Address=2001:db8:0:0:0:0:0:0/ffff:ffff:0:0:0:0:0:0"},
        {hex("a402 3000"), "디렉토리 주소:\r\n\t"},
        {otherName("2.5.4.3", hex("0c026162")), "Other Name:\r\n     cn=0c026162"},
        {otherName("1.2.3", hex("0500")), "Other Name:\r\n     1 2 3=0500"},
        {otherName(kIdentifyData, hex("0500")), "Other Name:\r\n     identifyData=0500"},
        {otherName(kIdentifyData, hex("3003 0c0141")), "Other Name:\r\n     identifyData:\r\n          실명=A"},
    };
    PSubAltNameUtil names;
    ByteString text;
    for (const auto& [name, shown] : cases) {
        EXPECT_EQ(names.parseSubjectAlternativeName(sequence({name}), text), 0) << shown;
        EXPECT_STREQ(text.c_str(), shown);
    }
    // Tag a3 is an x400Address, a kind of name that is refused. The next case is an otherName with
    // neither type nor value, which has its own status.
    EXPECT_EQ(names.parseSubjectAlternativeName(hex("3004 a3023000"), text), 3);
    EXPECT_EQ(names.parseSubjectAlternativeName(hex("3002 a000"), text), 4);
}

TEST(ExtensionText, AForeignOtherNameIsNoIdentity) {
    // The value has the same structure as identity data, so the type alone tells them apart.
    const ByteString foreign = otherName("1.2.3", hex("3003 0c0158"));
    PSubAltNameUtil names;
    ByteString value;
    EXPECT_EQ(names.getIdentifydata(sequence({foreign}), value), PSubAltNameUtil::kNotExist);
    EXPECT_EQ(names.getIdentifydata(sequence({foreign, otherName(kIdentifyData, hex("3003 0c0141"))}), value), 0);
    // The value comes with its explicit [0] tag, a005, still around it.
    EXPECT_EQ(value, hex("a005 3003 0c0141"));
}

TEST(ExtensionText, ACrlIssuerBelongsToOneParse) {
    PCRLDistPointsUtil points;
    ByteString text;
    // The reasons are 07 00 80: seven unused bits, then bit 8 set, which is aACompromise. The
    // point has reasons and an issuer but no location.
    ASSERT_EQ(points.parseCRLDistributionPoint(
                  sequence({sequence({hex("8103 070080"), tlv(0xA2, {directoryName("CA")})})}), text),
              0);
    EXPECT_STREQ(text.c_str(),
                 "[1] CRL Distribution Point\r\n\r\n     CRL Reason= aACompromise \r\n"
                 "     CRL Issuer:\r\n\t     디렉토리 주소:\r\n\t          cn=CA");
    EXPECT_TRUE(points.points().empty()) << "a point without a location names no list to fetch";

    // A cRLIssuer has to be a directory name, so a URI there fails the parse.
    EXPECT_EQ(points.parseCRLDistributionPoint(sequence({sequence({tlv(0xA2, {tlv(0x86, {"ldap:"})})})}), text), 3);
    EXPECT_THAT(points.errorText().c_str(), AllOf(HasSubstr("parseCRLDistributionPoint-tihs(3),"),
                                                  EndsWith("makeDistributionPointMessage-m_bsCRLIssuer(5),The ")));
    // Neither the failed parse nor the one before it may leave an issuer, or it would be used for
    // a list it does not belong to.
    EXPECT_TRUE(points.crlIssuers().empty());
}

// Each location carries its own point: its reasons and its cRLIssuer, never another point's (RFC 5280, 6.3.3).
TEST(ExtensionText, EachLocationKeepsWhatItsOwnPointSays) {
    const ByteString own = sequence({tlv(0xA0, {tlv(0xA0, {tlv(0x86, {"http://a/"})})})});
    // This point has two locations. Its reasons 06 40 are six unused bits and then bit 1,
    // keyCompromise.
    const ByteString other = sequence({tlv(0xA0, {tlv(0xA0, {tlv(0x86, {"http://b/"}), tlv(0x86, {"http://c/"})})}),
                                       hex("8102 0640"), tlv(0xA2, {directoryName("X")})});
    PCRLDistPointsUtil points;
    ByteString text;
    ASSERT_EQ(points.parseCRLDistributionPoint(sequence({own, other}), text), 0);
    ASSERT_EQ(points.m_bsURL.size(), 3U);
    // The lists run in parallel, one entry for each location: index 0 is the first point, and 1
    // and 2 repeat what the second one says. A point without an issuer gets an empty entry, which
    // keeps the indexes aligned.
    EXPECT_THAT(points.crlIssuers(), testing::ElementsAre("", "cn=X", "cn=X"));
    EXPECT_TRUE(points.crlIssuerNames()[0].empty());
    // Two octets, the A4 tag and its length, are cut off to leave the bare Name.
    EXPECT_EQ(points.crlIssuerNames()[1], directoryName("X").view().from(2));
    EXPECT_THAT(points.points(), testing::ElementsAre(own, other, other));
    // A point without reasons covers all of them.
    EXPECT_EQ(points.reasons()[0], kEveryReason);
    EXPECT_NE(points.reasons()[1], kEveryReason);
    EXPECT_EQ(points.reasons()[2], points.reasons()[1]);
}

TEST(ExtensionText, FullNamesShowEveryNameAndKeepTheFirstThree) {
    const auto point = [](std::initializer_list<ByteView> names) { return sequence({tlv(0xA0, {tlv(0xA0, names)})}); };
    const ByteString ldap = tlv(0x86, {"ldap://a"});
    const ByteString http = tlv(0x86, {"http://b"});
    const ByteString late = tlv(0x86, {"http://c"});
    PCRLDistPointsUtil points;
    ByteString text;
    ASSERT_EQ(
        points.parseCRLDistributionPoint(sequence({point({ldap, http}), point({directoryName("CA"), late})}), text), 0);
    const char* const header = "CRL Distribution Point\r\n     Distribution Point Name:\r\n\t     Full Name: \r\n";
    // The first name of a point carries its label and indentation, and a further name follows bare
    // on a line of its own.
    EXPECT_EQ(text, ByteString::concat({"[1] ", header, "\t          URL=ldap://a\r\nhttp://b\r\n[2] ", header,
                                        "\t          디렉토리 주소:\r\n\t               cn=CA\r\nhttp://c"}));
    EXPECT_THAT(points.m_bsURL, testing::ElementsAre("ldap://a", "http://b", "cn=CA"));

    // The second name is of a refused kind. The location read before it stays in the list even
    // though the parse fails, so a caller must look at the status first.
    EXPECT_EQ(points.parseCRLDistributionPoint(sequence({point({http, hex("a3023000")})}), text), 3);
    EXPECT_THAT(points.errorText().c_str(), HasSubstr("makeDistributionPointMessage-generalNameUtil(3),"));
    EXPECT_THAT(points.m_bsURL, testing::ElementsAre("http://b"));
}

TEST(ExtensionText, PointersToTheIssuer) {
    const auto caIssuers = [](ByteView name) { return sequence({derOid("1.3.6.1.5.5.7.48.2"), name}); };
    PAuthorityInfoAccess access;
    ByteString text;
    ASSERT_EQ(access.parseAuthorityInfoAccess(sequence({caIssuers(tlv(0x86, {"http:"})), caIssuers(directoryName("CA")),
                                                        sequence({derOid("1.2.3"), tlv(0x86, {"x"})})}),
                                              text),
              0);
    EXPECT_THAT(text.c_str(), HasSubstr("Access Method = Unknown(1 2 3)\r\n"));
    // Two entries have the caIssuers method, and the later one is given.
    EXPECT_EQ(access.getAccessLocation(PAuthorityInfoAccess::Location::CaIssuers), "cn=CA");
    EXPECT_TRUE(access.getAccessLocation(PAuthorityInfoAccess::Location::Ocsp).empty());

    PAuthKeyIdentUtil key;
    const ByteString issuer = tlv(0xA1, {tlv(0x82, {"a"}), tlv(0x86, {"b"})});
    // The serial 008f is positive and shown without its leading zero. Without that zero, as in the
    // last case, it is negative and refused.
    ASSERT_EQ(key.parseAuthorityKeyIdentifer(sequence({issuer, hex("8202 008f")}), text), 0);
    EXPECT_STREQ(text.c_str(), "인증서 발급자: \r\nDNS Name=a\r\nURL=b\r\nCertificate SerialNumber=8f");
    EXPECT_EQ(key.parseAuthorityKeyIdentifer(sequence({issuer, hex("8201 8f")}), text), 1);
}

TEST(ExtensionText, PolicyQualifiers) {
    PPolicyUtil policies;
    ByteString text;
    // Wraps one qualifier in one policy, so that the cases differ in nothing but the qualifier's
    // type and value.
    const auto parse = [&](std::string_view type, ByteView qualifier) {
        const ByteString policy = sequence({derOid("1.2.3"), sequence({sequence({derOid(type), qualifier})})});
        return policies.parseCertificatePolicies(sequence({policy}), '.', text);
    };
    constexpr char kCps[] = "1.3.6.1.5.5.7.2.1";
    constexpr char kNotice[] = "1.3.6.1.5.5.7.2.2";
    ASSERT_EQ(parse(kCps, hex("1603 610062")), 0);
    EXPECT_THAT(text.c_str(), EndsWith("\t\t\ta?b\r\n"));
    // The notice is a BMPString of three units, ac00, 0000 and 0041. The zero unit becomes a
    // question mark, as it would end a C string early.
    ASSERT_EQ(parse(kNotice, hex("3008 1e06 ac00 0000 0041")), 0);
    EXPECT_THAT(text.c_str(), EndsWith("Notice Text=가?A\r\n"));

    // A single octet is half a UTF-16 unit and cannot be decoded.
    EXPECT_EQ(parse(kNotice, hex("3003 1e01ac")), 4);
    EXPECT_THAT(policies.errorText().c_str(), EndsWith("Unicode Decoding failed."));
    // The CPS pointer must be an IA5String, and tag 0c is a UTF8String. The number in each link of
    // the chain is the status at that level: 4, then 5, then 3.
    EXPECT_EQ(parse(kCps, hex("0c0161")), 4);
    EXPECT_THAT(policies.errorText().c_str(), AllOf(HasSubstr("parseCertificatePolicies-this(4),"),
                                                    HasSubstr("makePolicyInformationMessage-this(5),"),
                                                    HasSubstr("makePolicyQualifierInfoMessage-asnCPS(3),")));
}

TEST(ExtensionText, Usages) {
    EXPECT_EQ(PKeyUsageUtil::parseKeyUsage(hex("0080")), "Decipherment Only (0080)");
    // With no bit set the list of names is empty, but the space and the octets still follow.
    EXPECT_EQ(PKeyUsageUtil::parseKeyUsage(hex("00")), " (00)");

    PExtKeyUsageUtil purposes;
    // Starts as true, so the check below proves that the call wrote false. The return value tells
    // whether the extension could be read, and found holds the answer.
    bool found = true;
    // The purpose here is anyExtendedKeyUsage, which does not count as time stamping.
    EXPECT_EQ(purposes.checkExtKeyUsage(sequence({derOid("2.5.29.37.0")}), oid::kKpTimeStamping, found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(purposes.checkExtKeyUsage(sequence({derOid("1.3.6.1.5.5.7.3.8"), derOid("1.2.3")}), oid::kKpTimeStamping,
                                        found),
              0);
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace Halyard::test
