/*
 * Decodes the syntax inside individual X.509 extensions and checks fields, defaults and status
 * codes. Sound values are looked up by identifier in a fixture certificate, while short hex
 * strings supply the unusual and the malformed forms. Many tests decode a second, sparser value
 * into the same object, which shows that fields and flags of the first one do not linger. Where a
 * getter reads an element on demand, the test looks at its returned step or at the status kept in
 * the object.
 */
#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "ASN1Pkix/x509/RExtension.h"
#include "ASN1Pkix/x509/extensions/RAccessDescription.h"
#include "ASN1Pkix/x509/extensions/RAuthorityKeyIdentifier.h"
#include "ASN1Pkix/x509/extensions/RBasicConstraints.h"
#include "ASN1Pkix/x509/extensions/RDistributionPoint.h"
#include "ASN1Pkix/x509/extensions/RExtKeyUsageSyntax.h"
#include "ASN1Pkix/x509/extensions/RGeneralSubtree.h"
#include "ASN1Pkix/x509/extensions/RIssuingDistributionPoint.h"
#include "ASN1Pkix/x509/extensions/RNameConstraints.h"
#include "ASN1Pkix/x509/extensions/RPolicyConstraints.h"
#include "ASN1Pkix/x509/extensions/RPolicyInformation.h"
#include "ASN1Pkix/x509/extensions/RPolicyMappings.h"
#include "ASN1Pkix/x509/extensions/RPolicyQualifierInfo.h"
#include "ASN1Pkix/x509/extensions/RUserNotice.h"
#include "support/Decoding.h"
#include "support/Files.h"

namespace Halyard::test {
namespace {

using Name = Decoded<RGeneralName>;

/// The value of an extension that OpenSSL wrote from tests/data/x509/extensions.cnf.
ByteString valueOf(std::string_view id) {
    const Decoded<RCertificate> certificate(fixture("x509/extensions.der"));
    for (const ByteView element : certificate.m_tbsCertificate.m_extensions) {
        Decoded<RExtension> extension(element);
        // The octets are copied out because the certificate they were read from ends with this
        // function.
        if (extension.getExtensionID().text() == id) return ByteString(extension.m_extnValue.getValue());
    }
    // Throwing keeps a gap in the fixture from passing as an empty value.
    throw std::runtime_error("no such extension");
}

TEST(ExtensionSyntax, AlternativeNames) {
    const Decoded<RGeneralNames> names(valueOf(oid::kSubjectAltName));
    std::vector<unsigned> alternatives;
    for (const ByteView name : names) alternatives.push_back(Name(name).m_ucBitMask);
    // The mask holds the number of the chosen alternative, which is its context tag plus one: a
    // dNSName under [2] gives 3. The values 4 and 6 do not occur because tags [3] and [5] are not
    // accepted as names.
    ASSERT_THAT(alternatives, testing::ElementsAre(1, 2, 3, 5, 7, 8, 9));

    ByteString typeId;
    // The value comes back with its explicit [0] wrapper still on, here around the UTF8String abc.
    EXPECT_EQ(Name(names[0]).getOtherName(typeId), hex("A005 0C03616263"));
    EXPECT_EQ(typeId.text(), "1 2 3 4");
    EXPECT_EQ(Name(names[1]).getRFC822Name().text(), "kim@example.org");
    EXPECT_EQ(Name(names[2]).getDNSName().text(), "example.org");
    EXPECT_EQ(Name(names[3]).getDNformDirectoryName().text(), "cn=Extensions,c=KR");
    EXPECT_EQ(Name(names[4]).getUniformResourceIdentifier().text(), "http://example.org/");
    // These four octets are the address 192.0.2.1.
    EXPECT_EQ(Name(names[5]).getIPAddress(), hex("C0000201"));
    EXPECT_EQ(Name(names[6]).getRegisteredID().text(), "1 2 3 5");
}

TEST(ExtensionSyntax, AuthorityKeyIdentifier) {
    Decoded<RAuthorityKeyIdentifier> identifier(valueOf(oid::kAuthorityKeyIdentifier));
    EXPECT_EQ(identifier.getKeyIdentifier(), hex("01020304"));
    EXPECT_EQ(Name(identifier.m_authorityCertIssuer[0]).getDNformDirectoryName().text(), "cn=Extensions,c=KR");
    EXPECT_EQ(identifier.getAuthorityCertSerialNumber(), hex("8F"));
    EXPECT_EQ(identifier.status(), 0);

    // This value has an issuer and a serial but no key identifier, so the 01020304 of the first
    // decode must not show through.
    ASSERT_EQ(identifier.fromASN1Object(hex("3008 A103820161 820180")), 0);
    EXPECT_TRUE(identifier.getKeyIdentifier().empty());
    EXPECT_EQ(identifier.getAuthorityCertSerialNumber(), hex("80"));
    EXPECT_EQ(identifier.status(), 1);
    // Issuer and serial must come together or not at all. The first input has the issuer alone,
    // the second the serial alone, and both stop at step 4.
    expectRefusals<RAuthorityKeyIdentifier>({{hex("3005 A103820161"), 4, "shall both"}, {hex("3003 820101"), 4}});
}

TEST(ExtensionSyntax, ConstraintsAndTheirDefaults) {
    Decoded<RBasicConstraints> basic(valueOf(oid::kBasicConstraints));
    EXPECT_TRUE(basic.m_cA.getBoolValue());
    EXPECT_EQ(basic.m_pathLenConstraint.getIntValue(), 3);
    // The sequence holds just the INTEGER 5, so cA is absent and falls back to FALSE although the
    // previous decode had set it to TRUE.
    ASSERT_EQ(basic.fromASN1Object(hex("3003 020105")), 0);
    EXPECT_EQ(basic.m_ucBitMask, RBasicConstraints::kHasPathLenConstraint);
    EXPECT_FALSE(basic.m_cA.getBoolValue());

    Decoded<RPolicyConstraints> policy(valueOf(oid::kPolicyConstraints));
    EXPECT_EQ(policy.m_requireExplicitPolicy.getIntValue(), 2);
    // The single element has tag [1], so 7 belongs to the second field and must not be taken for
    // the first.
    ASSERT_EQ(policy.fromASN1Object(hex("3003 810107")), 0);
    EXPECT_EQ(policy.m_ucBitMask, RPolicyConstraints::kHasInhibitPolicyMapping);
    EXPECT_EQ(policy.m_inhibitPolicyMapping.getIntValue(), 7);

    const Decoded<RNameConstraints> names(valueOf(oid::kNameConstraints));
    EXPECT_EQ(names.m_permittedSubtrees.count(), 1);
    ASSERT_EQ(names.m_excludedSubtrees.count(), 2);
    // A minimum of 1 is decoded first on purpose: the subtree decoded next carries none, and its
    // minimum has to return to the default, held as one zero octet.
    Decoded<RGeneralSubtree> subtree(hex("3009 820161 800101 810102"));
    EXPECT_EQ(subtree.m_minimum.getIntValue(), 1);
    EXPECT_EQ(subtree.m_maximum.getIntValue(), 2);
    ASSERT_EQ(subtree.fromASN1Object(names.m_excludedSubtrees[0]), 0);
    EXPECT_EQ(subtree.m_base.getRFC822Name().text(), "evil.example");
    EXPECT_EQ(subtree.m_minimum.getValue(), hex("00"));
    expectRefusals<RGeneralSubtree>({{hex("3000"), 2}, {hex("3002 A300"), 4}});
}

TEST(ExtensionSyntax, PoliciesWithTheirQualifiers) {
    const std::vector<ByteString> policies = derChildren(valueOf(oid::kCertificatePolicies));
    // The second policy has qualifiers and the first has none. They are decoded in this order so
    // that leftover qualifiers would be noticed when the object is used again below.
    Decoded<RPolicyInformation> policy(policies[1]);
    EXPECT_EQ(policy.getPolicyIdentifier().text(), "1 2 3 1");
    Decoded<RPolicyQualifierInfo> cps(policy.m_policyQualifiers[0]);
    EXPECT_EQ(cps.getPolicyQualifierId().text(), "1 3 6 1 5 5 7 2 1");
    // The qualifier is kept as a whole element, tag and length included, since its type depends on
    // the identifier beside it.
    EXPECT_EQ(cps.m_qualifier, tlv(0x16, {"http://example.org/cps"}));

    Decoded<RUserNotice> notice(Decoded<RPolicyQualifierInfo>(policy.m_policyQualifiers[1]).m_qualifier);
    EXPECT_EQ(notice.m_explicitText.m_ucBitMask, RDisplayText::kUtf8String);
    EXPECT_EQ(ASN1Object::contentOf(notice.m_explicitText.m_bsChoice).text(), "Read this");
    EXPECT_EQ(notice.m_noticeRef.m_organization.m_ucBitMask, RDisplayText::kIa5String);
    EXPECT_EQ(ASN1Object::contentOf(notice.m_noticeRef.m_organization.m_bsChoice).text(), "Acme");
    int number = 0;
    // Indexes start at 0, so 1 is the second number. Its value 256 needs two content octets, and
    // index 2 lies past the end.
    EXPECT_EQ(notice.m_noticeRef.getNoticeNumber(1, number), 0);
    EXPECT_EQ(number, 256);
    EXPECT_EQ(notice.m_noticeRef.getNoticeNumber(2, number), 1);

    ASSERT_EQ(policy.fromASN1Object(policies[0]), 0);
    EXPECT_EQ(policy.m_ucBitMask, 0u);
    EXPECT_EQ(policy.m_policyQualifiers.count(), 0);

    // The two components are swapped here, with the qualifier in front of its identifier.
    expectRefusals<RPolicyQualifierInfo>({{hex("3006 160161 06012A"), 3, "none of the fields"}});
    expectRefusals<RPolicyInformation>({{hex("3000"), 2, "requried"}, {hex("3003 020101"), 5}});
    expectRefusals<RUserNotice>({{hex("3003 020101"), 5, "Unknown tag is chosen."}, {hex("3005 A003160161"), 5}});
    expectWrongTypeSteps<RNoticeReference>(hex("3005 160161 3000"), {4, 7});
}

TEST(ExtensionSyntax, PolicyMappings) {
    ByteString issuer, subject;
    Decoded<RPolicyMappings> mappings(valueOf(oid::kPolicyMappings));
    ASSERT_EQ(mappings.getPolicyMapping(0, issuer, subject), 0);
    EXPECT_EQ(issuer.text(), "1 2 3 1");
    EXPECT_EQ(subject.text(), "1 2 3 2");

    // Each string is placed in an outer SEQUENCE as the whole list of mappings. An unreadable
    // identifier gives 4 for the issuer and 7 for the subject, and a missing one gives 5 or 8. In
    // 060180 the only octet announces a further one that never comes. A third identifier after a
    // good pair is refused with 9.
    const struct {
        const char* pair;
        int step;
    } cases[] = {{"", 1},
                 {"0500", 2},
                 {"3000", 5},
                 {"3006 060180 06012A", 4},
                 {"3003 06012A", 8},
                 {"3005 06012A 0600", 7},
                 {"3009 06012A 06012A 06012A", 9}};
    for (const auto& [pair, step] : cases) {
        EXPECT_EQ(Decoded<RPolicyMappings>(tlv(0x30, {hex(pair)})).getPolicyMapping(0, issuer, subject), step) << pair;
    }
}

TEST(ExtensionSyntax, DistributionPoints) {
    const std::vector<ByteString> points = derChildren(valueOf(oid::kCrlDistributionPoints));
    Decoded<RDistributionPoint> point(points[0]);
    // The chosen names are held under an ordinary SEQUENCE tag, not the context tag they have
    // inside the extension, so they compare equal to a plain list of names.
    EXPECT_EQ(point.m_distributionPoint.m_bsChoice, tlv(0x30, {tlv(0x86, {"http://example.org/ca.crl"})}));
    EXPECT_EQ(point.m_distributionPoint.m_fullName.count(), 1);
    // Octet 60 is 0110 0000, and bits count from the left, so reasons 1 and 2 are set:
    // keyCompromise and cACompromise.
    EXPECT_EQ(point.getReasons(), hex("60"));
    EXPECT_EQ(Name(point.m_cRLIssuer[0]).m_ucBitMask, RGeneralName::kDirectoryName);

    ASSERT_EQ(point.fromASN1Object(points[1]), 0);
    EXPECT_EQ(point.m_ucBitMask, RDistributionPoint::kHasDistributionPoint);
    EXPECT_EQ(point.m_distributionPoint.m_ucBitMask, RDistributionPointName::kNameRelativeToCrlIssuer);
    // The relative form is one RDN, so element 0 is its first attribute, here the common name
    // CRL1.
    EXPECT_EQ(point.m_distributionPoint.m_nameRelativeToCRLIssuer[0],
              tlv(0x30, {derOid("2.5.4.3"), tlv(0x0C, {"CRL1"})}));
    EXPECT_TRUE(point.getReasons().empty());
    EXPECT_EQ(point.status(), 1);
    // In the first input the wrapper holds an element that is neither form of the name, and in the
    // second it holds nothing.
    expectRefusals<RDistributionPoint>(
        {{hex("3004 A002 3000"), 4, "Any component dose not chosen."}, {hex("3002 A000"), 4}});
}

TEST(ExtensionSyntax, IssuingDistributionPoint) {
    RIssuingDistributionPoint point;
    const auto flags = [&] {
        return std::vector{point.m_onlyContainsUserCerts.getBoolValue(), point.m_onlyContainsCACerts.getBoolValue(),
                           point.m_indirectCRL.getBoolValue(), point.m_onlyContainsAttributeCerts.getBoolValue()};
    };
    ASSERT_EQ(point.fromASN1Object(valueOf(oid::kIssuingDistributionPoint), Copy::No), 0);
    // Each bit stands for the field with that context tag. 0x1D is 01 1101, so tags 0, 2, 3 and 4
    // are present while 1 and 5 are absent, which agrees with the flags below.
    EXPECT_EQ(point.m_ucBitMask, 0x1Du);
    EXPECT_EQ(point.m_reasons.getBitString(), hex("08"));
    EXPECT_THAT(flags(), testing::ElementsAre(false, true, true, false));

    // Tags [1] and [5] give 0x22. The two flags that were true before have to drop back to false.
    ASSERT_EQ(point.fromASN1Object(hex("3006 8101FF 8501FF")), 0);
    EXPECT_EQ(point.m_ucBitMask, 0x22u);
    EXPECT_THAT(flags(), testing::ElementsAre(true, false, false, true));
}

TEST(ExtensionSyntax, AccessAndKeyPurposes) {
    const ByteString description = derAt(valueOf(oid::kAuthorityInfoAccess), {0});
    Decoded<RAccessDescription> access(description);
    EXPECT_EQ(access.getAccessMethod().text(), "1 3 6 1 5 5 7 48 1");
    EXPECT_EQ(access.m_accessLocation.getUniformResourceIdentifier().text(), "http://ocsp.example.org/");
    expectWrongTypeSteps<RAccessDescription>(description, {5, 7});

    // Index 1 is the second purpose in the list, id-kp-timeStamping.
    EXPECT_EQ(Decoded<RExtKeyUsageSyntax>(valueOf(oid::kExtKeyUsage)).getOid(1).text(), "1 3 6 1 5 5 7 3 8");
    // Element 0 is a NULL and element 1 an identifier that breaks off, so the statuses 2 and 3
    // tell a wrong type from an unreadable value. Index 2 is past the end and gives 1.
    Decoded<RExtKeyUsageSyntax> faulty(hex("3005 0500 060180"));
    for (const auto& [index, status] : {std::pair{0, 2}, {1, 3}, {2, 1}}) {
        EXPECT_TRUE(faulty.getOid(index).empty());
        EXPECT_EQ(faulty.status(), status);
    }
}

}  // namespace
}  // namespace Halyard::test
