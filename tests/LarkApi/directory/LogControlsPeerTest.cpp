// Text that is not CP949 reaches the log with its C0 and C1 controls written out, wherever it comes from: a URL in a
// certificate (IA5String), a field of an HTTP answer.

#include <gmock/gmock.h>

#include <functional>
#include <string>

#include "Util/Log.h"
#include "support/Api.h"
#include "support/CaPubs.h"
#include "support/Der.h"
#include "support/HttpServer.h"
#include "support/peers/Issuer.h"

namespace Halyard::test {
namespace {

/// The controls, raw and as the log must write them: CSI as a UTF-8 character and as a lone byte, NEL, and ESC.
const struct ControlRow {
    std::string raw;
    std::string written;
} kControls[] = {
    {"\xc2\x9b"
     "31m",
     "\\u009b31m"},
    {"\x9b"
     "31m",
     "\\x9b31m"},
    {"\xc2\x85", "\\u0085"},
    {"\x1b[31m", "\\x1b[31m"},
};

TEST(LogControls, AUrlOfACertificateIsWrittenOut) {
    for (const ControlRow& row : kControls) {
        const std::string url = "http://127.0.0.1:1/crl" + row.raw + ".crl";
        // CRLDistributionPoints: one point, its fullName one URI (RFC 5280, 4.2.1.13).
        const ByteString points = tlv(0x30, {tlv(0x30, {tlv(0xA0, {tlv(0xA0, {tlv(0x86, {url})})})})});
        CertificateOrder order;
        order.serial = "2101";
        order.extensions = userExtensions() + "2.5.29.31 = DER:" + std::string(toHex(points).text()) + "\n";
        const Identity holder = issueCertificate(order);
        const Handle handle("EXAM");
        ASSERT_EQ(LARK_CERT_AddTrustedCert(handle, In(TestPki::root().certificate)), LARK_OK);
        ASSERT_EQ(LARK_CERT_SetVerifyEnv1(handle, LARK_RANGE_FULL, LARK_CHECK_CRL, 0, nullptr), LARK_OK);
        ASSERT_EQ(LARK_CERT_SetCaPubs(handle, In(testCaPubs())), LARK_OK);
        EXPECT_NE(LARK_CERT_Verify(handle, In(holder.certificate), LARK_CERT_TYPE_ANY, nullptr, 0, nullptr, nullptr),
                  LARK_OK);
        const std::string log = handle.log();
        EXPECT_EQ(log.find(row.raw), std::string::npos) << row.written;
        EXPECT_THAT(log, testing::HasSubstr("/crl" + row.written + ".crl")) << row.written;
    }
}

/// A certificate of the test CA whose CRL distribution point is `url`.
Identity holderWithPoint(const std::string& url, const char* serial) {
    // CRLDistributionPoints: one point, its fullName one URI (RFC 5280, 4.2.1.13).
    const ByteString points = tlv(0x30, {tlv(0x30, {tlv(0xA0, {tlv(0xA0, {tlv(0x86, {url})})})})});
    CertificateOrder order;
    order.serial = serial;
    order.extensions = userExtensions() + "2.5.29.31 = DER:" + std::string(toHex(points).text()) + "\n";
    return issueCertificate(order);
}

// The same marks in the DN, the attributes or the host of an LDAP URL are written out as in an HTTP URL's path, by
// every export that fetches from one, whether the URL came from the caller or a certificate. Nothing listens on port 1.
TEST(LogControls, AnLdapUrlIsWrittenOutAsAnHttpUrlIs) {
    const struct {
        const char* scheme;
        std::string before;  // the URL up to the control
        std::string after;
    } urls[] = {
        {"HTTP path", "http://127.0.0.1:1/crl", ".crl"},
        {"LDAP DN", "ldap://127.0.0.1:1/cn=CA", ",c=KR?certificateRevocationList"},
        {"LDAP attribute", "ldap://127.0.0.1:1/cn=CA,c=KR?certificateRevocationList", "x"},
    };
    for (const auto& url : urls) {
        for (const ControlRow& row : kControls) {
            const std::string text = url.before + row.raw + url.after;
            SCOPED_TRACE(std::string(url.scheme) + ' ' + row.written);
            for (const char* exportName : {"LARK_DIRX_GetDataByURL", "LARK_DIRX_GetCRLByCert"}) {
                const Handle handle("INFO");
                Out data;
                if (std::string(exportName) == "LARK_DIRX_GetDataByURL") {
                    EXPECT_NE(LARK_DIRX_GetDataByURL(handle, LARK_DATA_CRL, text.c_str(), data), LARK_OK);
                } else {
                    EXPECT_NE(LARK_DIRX_GetCRLByCert(handle, In(holderWithPoint(text, "2102").certificate), data),
                              LARK_OK);
                }
                const std::string log = handle.log();
                EXPECT_EQ(log.find(row.raw), std::string::npos) << exportName;
                EXPECT_THAT(log, testing::HasSubstr(url.before.substr(url.before.find("//") + 2) + row.written +
                                                    url.after.substr(0, 2)))
                    << exportName;
            }
        }
    }
}

// Every text that a certificate getter gives comes from the certificate, and its line in the log writes out the
// controls of the URLs, alternative names and policy qualifiers in it (IA5String octets), as a URL's are written out
// anywhere.
TEST(LogControls, TheTextOfACertificateGetterIsWrittenOut) {
    using Getter = int (*)(LarkApiContext*, int, char*);
    const auto uri = [](const std::string& text) { return tlv(0x86, {text}); };
    const auto points = [&](const std::string& text) {
        return tlv(0x30, {tlv(0x30, {tlv(0xA0, {tlv(0xA0, {uri(text)})})})});
    };
    const struct {
        const char* getter;
        Getter get;
        const char* extension;
        std::function<ByteString(const std::string&)> value;
    } rows[] = {
        {"LARK_CERT_GetCRLDP_URL", LARK_CERT_GetCRLDP_URL, "2.5.29.31", points},
        {"LARK_CERT_GetCRLDP", LARK_CERT_GetCRLDP, "2.5.29.31", points},
        {"LARK_CERT_GetSubjectAltName", LARK_CERT_GetSubjectAltName, "2.5.29.17",
         [](const std::string& text) { return tlv(0x30, {tlv(0x81, {text + "@example.kr"})}); }},
        {"LARK_CERT_GetIssuerAltName", LARK_CERT_GetIssuerAltName, "2.5.29.18",
         [&](const std::string& text) { return tlv(0x30, {uri(text)}); }},
        // AuthorityInfoAccess with one OCSP location (RFC 5280, 4.2.2.1).
        {"LARK_CERT_GetAIA", LARK_CERT_GetAIA, "1.3.6.1.5.5.7.1.1",
         [&](const std::string& text) {
             return tlv(0x30, {tlv(0x30, {derOid("1.3.6.1.5.5.7.48.1"), uri(text)})});
         }},
        // One policy with a CPS pointer (RFC 5280, 4.2.1.4).
        {"LARK_CERT_GetCertPolicy", LARK_CERT_GetCertPolicy, "2.5.29.32",
         [](const std::string& text) {
             const ByteString qualifier = tlv(0x30, {derOid("1.3.6.1.5.5.7.2.1"), tlv(0x16, {text})});
             return tlv(0x30, {tlv(0x30, {derOid("1.2.410.200004.5.1"), tlv(0x30, {qualifier})})});
         }},
    };
    for (const auto& row : rows) {
        for (const ControlRow& control : kControls) {
            // A C0 control the getters give as '?' already.
            if (control.raw[0] == '\x1b') continue;
            SCOPED_TRACE(std::string(row.getter) + ' ' + control.written);
            const std::string text = "http://127.0.0.1/a" + control.raw + "b";
            CertificateOrder order;
            order.serial = "2103";
            order.extensions =
                std::string(row.extension) + " = DER:" + std::string(toHex(row.value(text)).text()) + "\n";
            const Identity holder = issueCertificate(order);
            const Handle handle("INFO");
            ASSERT_EQ(LARK_CERT_Load(handle, In(holder.certificate)), LARK_OK) << handle.error();
            char given[1024] = {};
            ASSERT_EQ(row.get(handle, sizeof given, given), LARK_OK) << handle.error();
            // The caller has the text as the certificate holds it.
            EXPECT_THAT(given, testing::HasSubstr(text));
            const std::string log = handle.log();
            EXPECT_EQ(log.find(control.raw), std::string::npos);
            EXPECT_THAT(log, testing::HasSubstr("http://127.0.0.1/a" + control.written + "b"));
        }
    }
}

// A PrintableString of a name may hold any octets, which its text keeps: each line that shows a certificate's name
// writes out their controls, while the caller has the name as the certificate holds it.
TEST(LogControls, ANameOfACertificateIsWrittenOut) {
    const Identity issued = issueCertificate({.subject = "/C=KR/O=Larkspur/CN=Subject"});
    const ByteString utf8Value = tlv(0x0C, {ByteString("Subject")});
    const size_t at = issued.certificate.text().find(utf8Value.text());
    ASSERT_NE(at, std::string::npos);
    for (const ControlRow& control : kControls) {
        SCOPED_TRACE(control.written);
        // The same number of octets in a PrintableString: the certificate keeps its length, and no export here
        // checks its signature.
        const std::string value = (control.raw + "Subject").substr(0, 7);
        const ByteView whole = issued.certificate;
        const ByteString cert =
            ByteString::concat({whole.first(at), tlv(0x13, {ByteString(value)}), whole.from(at + utf8Value.size())});
        const std::string written = foreignText(value);
        {
            const Handle handle("INFO");
            ASSERT_EQ(LARK_CERT_Load(handle, In(cert)), LARK_OK) << handle.error();
            char given[256] = {};
            ASSERT_EQ(LARK_CERT_GetSubjectName(handle, sizeof given, given), LARK_OK) << handle.error();
            EXPECT_THAT(given, testing::HasSubstr(value));
            EXPECT_EQ(handle.log().find(control.raw), std::string::npos) << "LARK_CERT_GetSubjectName";
            EXPECT_THAT(handle.log(), testing::HasSubstr("cn=" + written)) << "LARK_CERT_GetSubjectName";
        }
        {
            const Handle handle("EXAM");
            ASSERT_EQ(LARK_CERT_AddTrustedCert(handle, In(cert)), LARK_OK) << handle.error();
            EXPECT_EQ(handle.log().find(control.raw), std::string::npos) << "LARK_CERT_AddTrustedCert";
            EXPECT_THAT(handle.log(), testing::HasSubstr("cn=" + written)) << "LARK_CERT_AddTrustedCert";
        }
        // The same name as an issuer that no list or setting knows: the message that names it, and its log line.
        const ByteString issuerValue = tlv(0x0C, {ByteString("Issuing CA")});
        const size_t issuerAt = whole.text().find(issuerValue.text());
        ASSERT_NE(issuerAt, std::string::npos);
        const std::string issuer = (control.raw + "Issuing CA").substr(0, 10);
        const ByteString orphan = ByteString::concat(
            {whole.first(issuerAt), tlv(0x13, {ByteString(issuer)}), whole.from(issuerAt + issuerValue.size())});
        const Handle handle("INFO");
        ASSERT_EQ(LARK_CERT_AddTrustedCert(handle, In(TestPki::root().certificate)), LARK_OK);
        EXPECT_NE(LARK_CERT_Verify(handle, In(orphan), LARK_CERT_TYPE_ANY, nullptr, 0, nullptr, nullptr), LARK_OK);
        EXPECT_EQ(handle.error().find(control.raw), std::string::npos) << "LARK_CERT_Verify";
        EXPECT_THAT(handle.error(), testing::HasSubstr("cn=" + foreignText(issuer))) << "LARK_CERT_Verify";
        EXPECT_EQ(handle.log().find(control.raw), std::string::npos) << "LARK_CERT_Verify";
    }
}

TEST(LogControls, AFieldOfAnHttpAnswerIsWrittenOut) {
    for (const ControlRow& row : kControls) {
        const HttpServer server([&](const HttpRequest&) {
            const std::string head = "HTTP/1.1 200 OK\r\nX-Note: a" + row.raw +
                                     "b\r\nContent-Length: " + std::to_string(TestPki::caCrl().size()) + "\r\n\r\n";
            return ByteString::concat({head, TestPki::caCrl()});
        });
        const Handle handle("INFO");
        Out data;
        EXPECT_EQ(LARK_DIRX_GetDataByURL(handle, LARK_DATA_CRL, server.url("/ca.crl").c_str(), data), LARK_OK)
            << handle.error();
        const std::string log = handle.log();
        EXPECT_EQ(log.find(row.raw), std::string::npos) << row.written;
        EXPECT_THAT(log, testing::HasSubstr("X-Note: a" + row.written + "b")) << row.written;
    }
}

// An address that the caller or its configuration names is no CP949 text either: each export logs it through the same
// escaping, whether it connects or not. Nothing listens on the discard port.
TEST(LogControls, AnAddressGivenIsWrittenOut) {
    const struct {
        const char* name;
        std::function<int(LarkApiContext*, const std::string&)> call;
    } exports[] = {
        {"an OCSP responder",
         [](LarkApiContext* handle, const std::string& host) {
             return LARK_CERT_SetVerifyEnv1(handle, LARK_RANGE_FULL, LARK_CHECK_OCSP, 0,
                                            ("http://" + host + ":9/").c_str());
         }},
        {"a time-stamp server",
         [](LarkApiContext* handle, const std::string& host) {
             Out answer;
             return LARK_TSP_SendAndRecv(handle, host.c_str(), 9, In(ByteString("0")), answer);
         }},
        {"a CA",
         [](LarkApiContext* handle, const std::string& host) {
             return LARK_CMP_CertRevoke(handle, host.c_str(), 9, 1, In(TestPki::alice().certificate),
                                        In(TestPki::alice().key), nullptr, nullptr);
         }},
    };
    for (const auto& each : exports) {
        for (const ControlRow& row : kControls) {
            SCOPED_TRACE(each.name);
            const Handle handle("INFO");
            each.call(handle, "127.0.0.1" + row.raw);
            const std::string log = handle.log();
            EXPECT_EQ(log.find(row.raw), std::string::npos) << row.written;
            EXPECT_THAT(log, testing::HasSubstr("127.0.0.1" + row.written)) << row.written;
        }
    }
}

}  // namespace
}  // namespace Halyard::test
