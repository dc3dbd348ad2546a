/*
 * Compares what the certificate getters report with what OpenSSL reads from the same DER. The
 * helpers bring OpenSSL's structures into the forms our getters return: octets, seconds, lists of
 * name values and usage texts. The getters read the certificate that LARK_CERT_Load last put into
 * the handle, so a load comes before the checks, while LARK_UNI_ViewCert takes its DER directly.
 * Besides agreement on the PKITS set, the tests cover names that cannot be written as text and
 * local times on both sides of a summer-time change.
 */
#include <gmock/gmock.h>
#include <openssl/x509v3.h>

#include <algorithm>

#include "support/Api.h"
#include "support/Der.h"
#include "support/ScopedEnv.h"
#include "support/peers/Issuer.h"
#include "support/peers/Libcrypto.h"
#include "support/peers/Pkits.h"

namespace Halyard::test {
namespace {

// A missing string gives an empty view, which compares equal to the empty text of a getter that
// wrote nothing. The view borrows OpenSSL's memory, so the certificate must outlive it.
ByteView bytesOf(const ASN1_STRING* string) {
    return string ? ByteView(ASN1_STRING_get0_data(string), ASN1_STRING_length(string)) : ByteView();
}

// Reads the time as UTC whatever the local zone is. A time before 1970 counts as 0, as
// LARK_CERT_GetValidity2 has it.
unsigned secondsOf(const ASN1_TIME* time) {
    tm fields{};
    requireLibcrypto(ASN1_TIME_to_tm(time, &fields) == 1);
    return static_cast<unsigned>(std::max<time_t>(timegm(&fields), 0));
}

/// The values of a name, the last first, as our texts have them.
std::vector<std::string> valuesOf(const X509_NAME* name) {
    std::vector<std::string> values;
    for (int i = X509_NAME_entry_count(name) - 1; i >= 0; --i) {
        values.emplace_back(bytesOf(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, i))).text());
    }
    return values;
}

// A value ends at the last comma before the next '=', so commas inside a value stay in it: "cn=A,
// B,c=KR" gives "A, B" and "KR". The values themselves must hold no '='.
std::vector<std::string> valuesOf(std::string_view text) {
    std::vector<std::string> values;
    for (size_t equals = text.find('='); equals != std::string_view::npos;) {
        const size_t next = text.find('=', equals + 1);
        const size_t end = next == std::string_view::npos ? text.size() : text.rfind(',', next);
        values.emplace_back(text.substr(equals + 1, end - equals - 1));
        equals = next;
    }
    return values;
}

std::string usageOf(X509* cert) {
    // Without the extension X509_get_key_usage reports all bits set, which would name every usage.
    if ((X509_get_extension_flags(cert) & EXFLAG_KUSAGE) == 0) return "";
    const char* const names[] = {"digitalSignature", "nonRepudiation", "keyEncipherment", "dataEncipherment",
                                 "keyAgreement",     "keyCertSign",    "crlSign",         "encipherOnly"};
    std::string text;
    for (int bit = 0; bit < 8; ++bit) {
        // The shift binds before the '&', and bit 0 is the highest of the octet: 0x06 gives
        // "keyCertSign, crlSign".
        if (X509_get_key_usage(cert) & 0x80 >> bit) text += (text.empty() ? "" : ", ") + std::string(names[bit]);
    }
    return text;
}

TEST(CertPeer, PkitsCertificatesReadAsOpenSslReadsThem) {
    const Handle handle;
    // The status is not looked at: a getter that writes nothing leaves the empty string, which is
    // also what OpenSSL's side yields for an absent extension.
    const auto text = [&](int (*get)(LarkApiContext*, int, char*)) {
        char buffer[2048] = "";
        get(handle, sizeof buffer, buffer);
        return std::string(buffer);
    };
    for (const std::string& name : pkits::certificateNames()) {
        SCOPED_TRACE(name);
        const ByteString der = pkits::certificate(name);
        const auto theirs = libcryptoCertificate(der);
        ASSERT_EQ(LARK_CERT_Load(handle, In(der)), LARK_OK);

        Out serial, subject, key, signature;
        char algorithm[LARK_CERT_ALGORITHM_SIZE] = "";
        char keyLength[LARK_CERT_KEYLEN_SIZE];
        unsigned notBefore = 0, notAfter = 0;
        // Joining the statuses with '|' relies on LARK_OK being 0; a failure shows mixed bits, not
        // which getter failed.
        ASSERT_EQ(LARK_CERT_GetSerialNum2(handle, serial) | LARK_CERT_GetSubjectName_DERFormat(handle, subject) |
                      LARK_CERT_GetPubKey2(handle, algorithm, keyLength, key) |
                      LARK_CERT_GetSignature2(handle, signature) |
                      LARK_CERT_GetValidity2(handle, &notBefore, &notAfter),
                  LARK_OK);
        EXPECT_EQ(serial, derContents(toDer<i2d_ASN1_INTEGER>(X509_get0_serialNumber(theirs.get()))));
        EXPECT_EQ(subject, toDer<i2d_X509_NAME>(X509_get_subject_name(theirs.get())));
        EXPECT_EQ(key, toDer<i2d_X509_PUBKEY>(X509_get_X509_PUBKEY(theirs.get())));
        // Element 2 of a certificate is the signature's BIT STRING, whose first content octet
        // counts the unused bits and is no part of the signature.
        EXPECT_EQ(signature, derContents(derAt(der, {2})).view().from(1));
        EXPECT_EQ(notBefore, secondsOf(X509_get0_notBefore(theirs.get())));
        EXPECT_EQ(notAfter, secondsOf(X509_get0_notAfter(theirs.get())));
        EXPECT_EQ(valuesOf(text(LARK_CERT_GetSubjectName)), valuesOf(X509_get_subject_name(theirs.get())));
        EXPECT_EQ(valuesOf(text(LARK_CERT_GetIssuerName)), valuesOf(X509_get_issuer_name(theirs.get())));
        EXPECT_EQ(text(LARK_CERT_GetSubKeyID), toHex(bytesOf(X509_get0_subject_key_id(theirs.get()))));
        const ByteString authority = toHex(bytesOf(X509_get0_authority_key_id(theirs.get())));
        EXPECT_EQ(text(LARK_CERT_GetAuthKeyID), ByteString::concat({authority.empty() ? "" : "KeyID=", authority}));
        // OpenSSL sets this flag when it finds the certificate's extensions invalid, and its key
        // usage is then no yardstick.
        if ((X509_get_extension_flags(theirs.get()) & EXFLAG_INVALID) == 0) {
            EXPECT_EQ(text(LARK_CERT_GetKeyUsage), usageOf(theirs.get()));
        }
    }
}

/// `der` with `from` changed to `to`, of the same size, in the four extensions that hold it and nowhere else.
ByteString patched(ByteView der, ByteView from, ByteView to) {
    ByteString result(der);
    int count = 0;
    // The search runs over the unchanged input while the copy is written, so a replacement is
    // never matched again. Equal sizes keep all the enclosing DER lengths right.
    for (size_t at = der.text().find(from.text()); at != std::string_view::npos;
         at = der.text().find(from.text(), at + 1)) {
        std::copy(to.begin(), to.end(), result.data() + at);
        ++count;
    }
    EXPECT_EQ(count, 4);
    return result;
}

TEST(CertPeer, ANameWithoutATextFailsItsGetter) {
    const std::string kArcs25 = "1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17.18.19.20.21.22.23.24.25";
    // Every extension that holds general names, with `name` last.
    const auto issued = [](const std::string& name) {
        // In three of the extensions a printable name comes first, so an empty buffer afterwards
        // shows that no partial text gets out.
        const std::string names = "DNS:a.kr, " + name;
        // The [directory] section has to come last, since any line after its heading would belong
        // to it and not to the extensions.
        return issueCertificate({.extensions = userExtensions() + "subjectAltName = " + names + "\nissuerAltName = " +
                                               names + "\nauthorityInfoAccess = caIssuers;" + name +
                                               "\ncrlDistributionPoints = " + names + "\n[directory]\nCN = ab\n"})
            .certificate;
    };
    const struct {
        ByteString certificate;
        const char* complaint;
        const char* cause;
    } cases[] = {
        // OpenSSL writes no identifier of the one octet 80, so 1.2 (2A) stands in for it.
        {patched(issued("RID:1.2"), hex("8801 2a"), hex("8801 80")),
         "getRegisteredID-asnRegisteredID(1),[ASN1ObjectIdentifier.cpp", "ASN1 OID Format Error"},
        {issued("RID:" + kArcs25), "getRegisteredID-asnRegisteredID(1),[ASN1ObjectIdentifier.cpp",
         "ASN1 OID Format Error"},
        // And no UniversalString, which has no text in a name, so a UTF8String stands in for it.
        {patched(issued("dirName:directory"), hex("0c02 6162"), hex("1c02 6162")),
         "getDNformDirectoryName-rdnSequence(1),", "Make DN String failed."},
    };
    const Handle handle;
    for (const auto& c : cases) {
        // Loading succeeds even so: the bad name only fails when a getter writes it out.
        ASSERT_EQ(LARK_CERT_Load(handle, In(c.certificate)), LARK_OK);
        for (const auto get :
             {LARK_CERT_GetSubjectAltName, LARK_CERT_GetIssuerAltName, LARK_CERT_GetAIA, LARK_CERT_GetCRLDP}) {
            char text[1024] = "";
            EXPECT_EQ(get(handle, sizeof text, text), LARK_ERR_BAD_CERT);
            EXPECT_STREQ(text, "");
            EXPECT_THAT(handle.error(), testing::HasSubstr(c.complaint));
            EXPECT_THAT(handle.error(), testing::EndsWith(c.cause));
            EXPECT_THAT(handle.error(), testing::HasSubstr("parseGeneralName-generalName(5),"));
        }
        char view[8192];
        EXPECT_EQ(LARK_UNI_ViewCert(handle, In(c.certificate), sizeof view, view), LARK_ERR_BAD_CERT);
        EXPECT_THAT(handle.error(), testing::HasSubstr(c.complaint));
    }
    // Cutting before ".21" leaves the arcs 1 to 20, which still print where 25 fail.
    ASSERT_EQ(LARK_CERT_Load(handle, In(issued("RID:" + kArcs25.substr(0, kArcs25.find(".21"))))), LARK_OK);
    char text[1024] = "";
    ASSERT_EQ(LARK_CERT_GetSubjectAltName(handle, sizeof text, text), LARK_OK);
    EXPECT_STREQ(text, "DNS Name=a.kr\r\nRegistered ID=1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20");
}

TEST(CertPeer, EachDateHasItsOwnSeason) {
    const ScopedEnv zone("TZ", "Europe/Berlin");
    const Handle handle;
    ASSERT_EQ(LARK_CERT_Load(handle, In(issueCertificate({.notAfter = "20300701000000Z"}).certificate)), LARK_OK);
    char from[LARK_CERT_TIME_SIZE], to[LARK_CERT_TIME_SIZE];
    ASSERT_EQ(LARK_CERT_GetValidity(handle, from, to), LARK_OK);
    // Berlin is one hour ahead of UTC in January and two in July, so midnight UTC prints as 01:00
    // and 02:00; one offset for both dates would get one of them wrong.
    EXPECT_STREQ(from, "2020-01-01 01:00:00");
    EXPECT_STREQ(to, "2030-07-01 02:00:00");
}

}  // namespace
}  // namespace Halyard::test
