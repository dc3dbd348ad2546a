/*
 * Checks the name code against libcrypto and the PKITS certificates. Names cross over as DER:
 * libcrypto builds or parses an X509_NAME, decoded() turns it into an RRDNSequence, and
 * UDNSettings parses, prints or compares it. Agreement therefore covers attribute OIDs, string
 * types and matching rules alike.
 */
#include <gtest/gtest.h>

#include "ASN1Pkix/name/UDNSettings.h"
#include "support/peers/Libcrypto.h"
#include "support/peers/Pkits.h"

namespace Halyard::test {
namespace {

RRDNSequence decoded(const X509_NAME* peerName) {
    RRDNSequence name;
    // EXPECT and not ASSERT, since ASSERT can only be used in functions that return void.
    EXPECT_EQ(name.fromASN1Object(toDer<i2d_X509_NAME>(peerName)), 0);
    return name;
}

TEST(NamePeer, EveryKeywordIsTheAttributeThatOpenSslKnows) {
    // Each keyword is written just as RDN2Str prints it, because the loop also expects the parsed
    // text back unchanged.
    const std::pair<const char*, int> keywords[] = {
        {"cn", NID_commonName},
        {"ou", NID_organizationalUnitName},
        {"o", NID_organizationName},
        {"c", NID_countryName},
        {"l", NID_localityName},
        {"e", NID_pkcs9_emailAddress},
        {"s", NID_stateOrProvinceName},
        {"street", NID_streetAddress},
        {"sn", NID_surname},
        {"serialNumber", NID_serialNumber},
        {"title", NID_title},
        {"businessCategory", NID_businessCategory},
        {"givenName", NID_givenName},
        {"initials", NID_initials},
        {"generationQualifier", NID_generationQualifier},
        {"dnQualifier", NID_dnQualifier},
        {"pc", NID_postalCode},
        {"dc", NID_domainComponent},
        {"jurisdictionOfIncorporationLocalityName", NID_jurisdictionLocalityName},
        {"jurisdictionOfIncorporationStateOrProvinceName", NID_jurisdictionStateOrProvinceName},
        {"jurisdictionOfIncorporationCountryName", NID_jurisdictionCountryName},
    };
    for (const auto& [keyword, nid] : keywords) {
        // OpenSSL picks the string type by the attribute too, and differs in the last one only.
        const int type = nid == NID_jurisdictionCountryName ? V_ASN1_UTF8STRING : MBSTRING_ASC;
        const auto peerName = own<X509_NAME_free>(X509_NAME_new());
        // With MBSTRING_ASC libcrypto converts the text to the type its table has for the
        // attribute. "KR" fits them all, even countryName, which must be two characters long. The
        // -1 appends the entry and the 0 starts a new RDN.
        requireLibcrypto(X509_NAME_add_entry_by_NID(peerName.get(), nid, type, ByteView("KR").data(), 2, -1, 0) == 1);

        const std::string text = std::string(keyword) + "=KR";
        RRDNSequence name;
        ASSERT_EQ(UDNSettings::Str2RDN(text, name), 0);
        // Equal DER means that both the OID and the string type agree.
        EXPECT_EQ(name.toASN1Object(), toDer<i2d_X509_NAME>(peerName.get())) << keyword;
        ByteString printed;
        ASSERT_EQ(UDNSettings::RDN2Str(name, printed), 0);
        EXPECT_EQ(printed.text(), text);
    }
}

TEST(NamePeer, PrintsEveryPkitsName) {
    for (const std::string& file : pkits::certificateNames()) {
        const auto certificate = libcryptoCertificate(pkits::certificate(file));
        // The name belongs to the certificate, which has to stay alive while the name is in use.
        const X509_NAME* subject = X509_get_subject_name(certificate.get());
        ByteString text;
        EXPECT_EQ(UDNSettings::RDN2Str(decoded(subject), text), 0) << file;
        for (int i = 0; i < X509_NAME_entry_count(subject); ++i) {
            const ASN1_STRING* value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, i));
            // A keyword and "=" come before each value, so a match lies above index 0. The stored
            // octets are searched for as they are, which works for values that print unchanged,
            // such as ASCII.
            EXPECT_GT(text.find(ByteView(ASN1_STRING_get0_data(value), ASN1_STRING_length(value))), 0) << file;
        }
    }
}

TEST(NamePeer, ChainsPkitsNames) {
    // `issued` names the certificate whose issuer field is compared with the subject of `issuer`.
    // The result 0 is a match and 16 a mismatch.
    const struct {
        const char *issued, *issuer;
        int result;
    } cases[] = {
        {"InvalidNameChainingTest1EE", "GoodCACert", 16},
        {"ValidNameChainingWhitespaceTest3EE", "GoodCACert", 0},
        {"ValidNameChainingWhitespaceTest4EE", "GoodCACert", 0},
        {"ValidNameChainingCapitalizationTest5EE", "GoodCACert", 0},
        {"ValidRFC3280MandatoryAttributeTypesTest7EE", "RFC3280MandatoryAttributeTypesCACert", 0},
        // Neither the string type nor the case of a UTF8String counts (RFC 5280, 7.1).
        {"ValidRolloverfromPrintableStringtoUTF8StringTest10EE", "RolloverfromPrintableStringtoUTF8StringCACert", 0},
        {"ValidUTF8StringCaseInsensitiveMatchTest11EE", "UTF8StringCaseInsensitiveMatchCACert", 0},
    };
    for (const auto& c : cases) {
        const auto issued = libcryptoCertificate(pkits::certificate(c.issued));
        const auto issuer = libcryptoCertificate(pkits::certificate(c.issuer));
        EXPECT_EQ(UDNSettings::CompareByRDN(decoded(X509_get_issuer_name(issued.get())),
                                            decoded(X509_get_subject_name(issuer.get()))),
                  c.result)
            << c.issued;
    }
}

}  // namespace
}  // namespace Halyard::test
