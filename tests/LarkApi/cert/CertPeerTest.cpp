#include <gtest/gtest.h>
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

ByteView bytesOf(const ASN1_STRING* string) {
    return string ? ByteView(ASN1_STRING_get0_data(string), ASN1_STRING_length(string)) : ByteView();
}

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
    if ((X509_get_extension_flags(cert) & EXFLAG_KUSAGE) == 0) return "";
    const char* const names[] = {"digitalSignature", "nonRepudiation", "keyEncipherment", "dataEncipherment",
                                 "keyAgreement",     "keyCertSign",    "crlSign",         "encipherOnly"};
    std::string text;
    for (int bit = 0; bit < 8; ++bit) {
        if (X509_get_key_usage(cert) & 0x80 >> bit) text += (text.empty() ? "" : ", ") + std::string(names[bit]);
    }
    return text;
}

TEST(CertPeer, PkitsCertificatesReadAsOpenSslReadsThem) {
    const Handle handle;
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
        ASSERT_EQ(LARK_CERT_GetSerialNum2(handle, serial) | LARK_CERT_GetSubjectName_DERFormat(handle, subject) |
                      LARK_CERT_GetPubKey2(handle, algorithm, keyLength, key) |
                      LARK_CERT_GetSignature2(handle, signature) |
                      LARK_CERT_GetValidity2(handle, &notBefore, &notAfter),
                  LARK_OK);
        EXPECT_EQ(serial, derContents(toDer<i2d_ASN1_INTEGER>(X509_get0_serialNumber(theirs.get()))));
        EXPECT_EQ(subject, toDer<i2d_X509_NAME>(X509_get_subject_name(theirs.get())));
        EXPECT_EQ(key, toDer<i2d_X509_PUBKEY>(X509_get_X509_PUBKEY(theirs.get())));
        EXPECT_EQ(signature, derContents(derAt(der, {2})).view().from(1));
        EXPECT_EQ(notBefore, secondsOf(X509_get0_notBefore(theirs.get())));
        EXPECT_EQ(notAfter, secondsOf(X509_get0_notAfter(theirs.get())));
        EXPECT_EQ(valuesOf(text(LARK_CERT_GetSubjectName)), valuesOf(X509_get_subject_name(theirs.get())));
        EXPECT_EQ(valuesOf(text(LARK_CERT_GetIssuerName)), valuesOf(X509_get_issuer_name(theirs.get())));
        EXPECT_EQ(text(LARK_CERT_GetSubKeyID), toHex(bytesOf(X509_get0_subject_key_id(theirs.get()))));
        const ByteString authority = toHex(bytesOf(X509_get0_authority_key_id(theirs.get())));
        EXPECT_EQ(text(LARK_CERT_GetAuthKeyID), ByteString::concat({authority.empty() ? "" : "KeyID=", authority}));
        if ((X509_get_extension_flags(theirs.get()) & EXFLAG_INVALID) == 0) {
            EXPECT_EQ(text(LARK_CERT_GetKeyUsage), usageOf(theirs.get()));
        }
    }
}

TEST(CertPeer, EachDateHasItsOwnSeason) {
    const ScopedEnv zone("TZ", "Europe/Berlin");
    const Handle handle;
    ASSERT_EQ(LARK_CERT_Load(handle, In(issueCertificate({.notAfter = "20300701000000Z"}).certificate)), LARK_OK);
    char from[LARK_CERT_TIME_SIZE], to[LARK_CERT_TIME_SIZE];
    ASSERT_EQ(LARK_CERT_GetValidity(handle, from, to), LARK_OK);
    EXPECT_STREQ(from, "2020-01-01 01:00:00");
    EXPECT_STREQ(to, "2030-07-01 02:00:00");
}

}  // namespace
}  // namespace Halyard::test
