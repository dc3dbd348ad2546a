// Certificates and CRLs signed with the real key in which only the encoding differs from what X.690 allows: each is
// read as its grammar says, or refused, never read in part.

#include <gmock/gmock.h>

#include "LarkApi/verify/Verifier.h"
#include "support/Api.h"
#include "support/HttpServer.h"
#include "support/peers/Issuer.h"
#include "support/peers/OpenSsl.h"

namespace Halyard::test {
namespace {

constexpr char kRevoked[] = "2002";
constexpr size_t kRevokedList = 5;     // in a TBSCertList with a nextUpdate
constexpr size_t kCrlExtensions = 6;   // the same
constexpr size_t kCertExtensions = 7;  // in a TBSCertificate of version 3
const ByteString kUnknownCritical = hex("300c 0603 2a0304 0101ff 0402 0500");

class SignedEncoding : public testing::Test {
protected:
    SignedEncoding() {
        openssl.putIdentity("ca", TestPki::ca());
        verifier.setCaPubs(caPubsOf({TestPki::root().certificate, TestPki::ca().certificate}));
        verifier.setRange(LARK_RANGE_FULL, LARK_CHECK_CRL);
    }

    /// `tbs` signed by the Issuing CA with `openssl dgst`, under the signature algorithm of `model`.
    ByteString resigned(ByteView tbs, ByteView model) const {
        openssl.put("tbs", tbs);
        const ByteString signature = openssl.bytes("dgst -sha256 -sign ca.key -binary tbs");
        return tlv(0x30, {tbs, derAt(model, {1}), tlv(0x03, {hex("00"), signature})});
    }

    ByteString user(const char* serial, const std::string& extensions = "") const {
        return issueCertificate({.serial = serial,
                                 .extensions = userExtensions() + "crlDistributionPoints = URI:" + web.url("/ca.crl") +
                                               "\n" + extensions})
            .certificate;
    }

    /// The revoked user's certificate checked against `crl`.
    int check(ByteView crl) {
        served = crl;
        return verifier.verify(revoked);
    }

    OpenSsl openssl;
    ByteString served;
    const HttpServer web{[this](const HttpRequest&) { return httpResponse(served); }};
    const Verifier verifier;
    const ByteString revoked = user(kRevoked);
};

TEST_F(SignedEncoding, ACrlIsReadWholeOrRefused) {
    const ByteString crl = issueCrl({.revoked = {{kRevoked, 1}}});
    const ByteString tbs = derAt(crl, {0});
    const ByteString extensions = derContents(derAt(tbs, {kCrlExtensions}));
    const ByteString entries = derContents(derAt(tbs, {kRevokedList}));
    const auto withExtensions = [&](std::initializer_list<ByteView> content) {
        return resigned(derReplace(tbs, {kCrlExtensions}, tlv(0xA0, content)), crl);
    };
    // An entry whose serial number has an indefinite length (X.690 8.1.3.2 a) and whose walk would swallow the next.
    ByteString swallowing = hex("3080 0280 04");
    swallowing += static_cast<u8>(entries.size() + 2);
    swallowing = ByteString::concat({swallowing, hex("0000"), entries, hex("0000 0000")});

    const struct {
        const char* name;
        ByteString crl;
        int status;
    } cases[] = {
        {"as signed", crl, LARK_ERR_CERT_REVOKED},
        {"re-signed", resigned(tbs, crl), LARK_ERR_CERT_REVOKED},
        {"a second Extensions with an unknown critical one",
         withExtensions({extensions, tlv(0x30, {kUnknownCritical})}), LARK_ERR_BAD_CRL},
        {"a second Extensions with a deltaCRLIndicator",
         withExtensions({extensions, tlv(0x30, {tlv(0x30, {derOid("2.5.29.27"), hex("0101ff 0403 020101")})})}),
         LARK_ERR_BAD_CRL},
        {"a second Extensions with an IDP for CAs only",
         withExtensions({extensions, tlv(0x30, {tlv(0x30, {derOid("2.5.29.28"), hex("0101ff 0405 3003 8201ff")})})}),
         LARK_ERR_BAD_CRL},
        {"crlExtensions under another tag", withExtensions({tlv(0xA5, {extensions})}), LARK_ERR_BAD_CRL},
        {"an entry with an indefinite serial number",
         resigned(derReplace(tbs, {kRevokedList}, tlv(0x30, {swallowing})), crl), LARK_ERR_BAD_CRL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check(c.crl), c.status) << c.name << ": " << verifier.error();
    }
}

TEST_F(SignedEncoding, ACrlExtensionValueIsOneElementAndItsBooleansAreBer) {
    const auto withIdp = [](const std::string& der) {
        return issueCrl(
            {.revoked = {{kRevoked, 1}},
             .extensions = "authorityKeyIdentifier = keyid\nissuingDistributionPoint = critical,DER:" + der + "\n"});
    };
    // onlyContainsUserCerts [1] and onlyContainsCACerts [2]: any non-zero octet is TRUE (X.690 8.2.2), so a CRL for
    // CAs only does not answer for a user; a BOOLEAN of other than one octet, or a second element, is refused.
    const std::pair<const char*, int> cases[] = {
        {"30:00", LARK_ERR_CERT_REVOKED},          {"30:03:81:01:FF", LARK_ERR_CERT_REVOKED},
        {"30:03:81:01:01", LARK_ERR_CERT_REVOKED}, {"30:03:82:01:00", LARK_ERR_CERT_REVOKED},
        {"30:03:82:01:FF", LARK_ERR_BAD_CRL},      {"30:03:82:01:01", LARK_ERR_BAD_CRL},
        {"30:03:82:01:7F", LARK_ERR_BAD_CRL},      {"30:02:82:00", LARK_ERR_BAD_CRL},
        {"30:04:82:02:00:00", LARK_ERR_BAD_CRL},   {"30:00:30:03:82:01:FF", LARK_ERR_BAD_CRL},
    };
    for (const auto& [der, status] : cases) {
        EXPECT_EQ(check(withIdp(der)), status) << der << ": " << verifier.error();
    }
}

TEST_F(SignedEncoding, CertificateExtensionsAreReadWholeOrRefused) {
    const ByteString cert = user("2001");
    const ByteString tbs = derAt(cert, {0});
    const ByteString extensions = derContents(derAt(tbs, {kCertExtensions}));
    const auto withExtensions = [&](std::initializer_list<ByteView> content) {
        return resigned(derReplace(tbs, {kCertExtensions}, tlv(0xA3, content)), cert);
    };
    const ByteString withUnknown = ByteString::concat({derContents(extensions), kUnknownCritical});
    served = issueCrl({.revoked = {{kRevoked, 1}}});

    const struct {
        const char* name;
        ByteString cert;
        int status;
    } cases[] = {
        {"re-signed", resigned(tbs, cert), LARK_OK},
        {"an unknown critical extension", withExtensions({tlv(0x30, {withUnknown})}), LARK_ERR_PATH_INVALID},
        // A certificate that does not decode makes no path.
        {"the same in a second Extensions", withExtensions({extensions, tlv(0x30, {kUnknownCritical})}),
         LARK_ERR_PATH_BUILD},
        {"an element after the Extensions", withExtensions({extensions, hex("0500")}), LARK_ERR_PATH_BUILD},
        {"the Extensions under another tag", withExtensions({tlv(0xA5, {extensions})}), LARK_ERR_PATH_BUILD},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(verifier.verify(c.cert), c.status) << c.name << ": " << verifier.error();
    }
}

// Version ::= INTEGER (RFC 5280, 4.1): a negative one or one that does not fit is no version, never v1; a later one
// than v3 is taken, as 4.1.2.1 asks.
TEST_F(SignedEncoding, ACertificateVersionIsReadAsTheIntegerItIs) {
    const ByteString cert = user("2001");
    const ByteString tbs = derAt(cert, {0});
    ByteString bare = tbs;  // without its version and extensions
    for (const size_t index : {kCertExtensions, size_t{0}}) bare = derReplace(bare, {index}, ByteView{});
    const auto versioned = [&](ByteView of, const char* content) {
        if (content == nullptr) return resigned(of, cert);
        const ByteString version = tlv(0xA0, {tlv(0x02, {hex(content)})});
        const ByteString fields = ByteString::concat({version, derContents(of)});
        return resigned(tlv(0x30, {fields}), cert);
    };
    const struct {
        const char* content;  ///< of the INTEGER; none for a version left out
        int version;          ///< from LARK_CERT_GetVersion; 0 when the certificate does not load
    } cases[] = {
        {nullptr, 1},      {"00", 1}, {"01", 2}, {"02", 3},       {"03", 4},         {"7FFFFFFE", 0x7FFFFFFF},
        {"FF", 0},         {"80", 0}, {"FE", 0}, {"FFFFFFFF", 0}, {"0100000002", 0}, {"7FFFFFFF", 0},
        {"0080000000", 0},
    };
    served = issueCrl({.revoked = {{kRevoked, 1}}});
    // A certificate without extensions has no policy.
    verifier.setRange(LARK_RANGE_FULL | LARK_RANGE_POLICY_OPTIONAL, LARK_CHECK_CRL);
    const Handle handle;
    for (const auto& [content, version] : cases) {
        SCOPED_TRACE(content ? content : "none");
        const ByteString plain = versioned(bare, content);
        const int loaded = LARK_CERT_Load(handle, In(plain));
        EXPECT_EQ(loaded, version == 0 ? LARK_ERR_BAD_CERT : LARK_OK) << handle.error();
        int read = 0;
        if (loaded == LARK_OK) {
            EXPECT_EQ(LARK_CERT_GetVersion(handle, &read), LARK_OK);
        }
        EXPECT_EQ(read, version);
        EXPECT_EQ(verifier.verify(plain), version == 0 ? LARK_ERR_PATH_BUILD : LARK_OK) << verifier.error();
        // With extensions, as the certificate was issued: below v3 they are refused.
        if (content != nullptr) {
            const ByteString extended = versioned(derReplace(tbs, {0}, ByteView{}), content);
            EXPECT_EQ(verifier.verify(extended), version >= 3 ? LARK_OK : LARK_ERR_PATH_BUILD) << verifier.error();
        }
    }
}

TEST_F(SignedEncoding, AnExtensionValueThatValidationActsOnIsOneElement) {
    served = issueCrl({.revoked = {{kRevoked, 1}}});
    const std::pair<const char*, int> cases[] = {
        {"keyUsage = critical,DER:03:02:06:C0\n", LARK_OK},
        {"keyUsage = critical,DER:03:02:06:C0:05:00\n", LARK_ERR_PATH_INVALID},
        {"certificatePolicies = DER:30:00:30:00\n", LARK_ERR_PATH_INVALID},
    };
    for (const auto& [extension, status] : cases) {
        EXPECT_EQ(verifier.verify(user("2001", extension)), status) << extension << verifier.error();
    }
}

}  // namespace
}  // namespace Halyard::test
