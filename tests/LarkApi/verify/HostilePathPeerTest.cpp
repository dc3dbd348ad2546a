// Paths made to order, each with one thing wrong that a careless validator would let through.

#include <gmock/gmock.h>

#include "LarkApi/verify/Verifier.h"
#include "support/peers/Issuer.h"
#include "support/peers/Libcrypto.h"

namespace Halyard::test {
namespace {

using testing::HasSubstr;

/// Root CA, Issuing CA and the CAs that a test adds below them.
class HostilePath : public testing::Test {
protected:
    void addCa(const std::string& extensions) {
        issuer = issueCertificate({.subject = "/C=KR/O=Larkspur/CN=Sub CA " + std::to_string(authorities.size()),
                                   .issuer = issuer,
                                   .key = (authorities.size() % 2 == 0 ? TestPki::alice() : TestPki::aliceKm()).key,
                                   .extensions = extensions});
        authorities.push_back(issuer.certificate);
    }

    void startAgain() {
        authorities.resize(2);
        issuer = TestPki::ca();
    }

    ByteString user(const std::string& extensions = "", const std::string& subject = "/C=KR/O=Larkspur/CN=User") const {
        return issueCertificate({.subject = subject, .issuer = issuer, .extensions = userExtensions() + extensions})
            .certificate;
    }

    int verify(ByteView cert, int type = LARK_CERT_TYPE_ANY, const char* policies = nullptr) const {
        verifier.setCaPubs(caPubsOf(authorities));
        return verifier.verify(cert, type, policies);
    }

    const Verifier verifier;
    std::vector<ByteString> authorities{TestPki::root().certificate, TestPki::ca().certificate};
    Identity issuer = TestPki::ca();
};

TEST_F(HostilePath, OnlyASoundCaCanIssue) {
    const std::pair<std::string, int> cases[] = {
        {"", LARK_OK},
        {"basicConstraints = CA:FALSE\n", LARK_ERR_PATH_BASIC_CONSTRAINTS},
        {"basicConstraints = DER:30:06:01:01:FF:02:01:FF\n", LARK_ERR_PATH_BASIC_CONSTRAINTS},
        {"keyUsage = digitalSignature, cRLSign\n", LARK_ERR_PATH_KEY_USAGE},
        {"extendedKeyUsage = serverAuth\n", LARK_ERR_PATH_KEY_USAGE},
        {"policyConstraints = DER:30:03:80:01:FF\n", LARK_ERR_PATH_INVALID},
        {"policyConstraints = DER:30:03:81:01:FE\n", LARK_ERR_PATH_INVALID},
        {"inhibitAnyPolicy = DER:02:01:FF\n", LARK_ERR_PATH_INVALID},
        {"certificatePolicies = DER:30:00\n", LARK_ERR_PATH_POLICY},
        {"nameConstraints = permitted;RID:1.2.3\n", LARK_ERR_PATH_INVALID},
        {"nameConstraints = DER:30:0A:A1:08:30:06:87:04:0A:00:00:00\n", LARK_ERR_PATH_INVALID},
    };
    for (const auto& [amendment, status] : cases) {
        startAgain();
        addCa(caExtensions() + amendment);
        EXPECT_EQ(verify(user()), status) << amendment << verifier.error();
    }
}

TEST_F(HostilePath, AServiceMustNameItsPurpose) {
    const ByteString plain = user();
    EXPECT_EQ(verify(plain, LARK_CERT_TYPE_OCSP_RESPONDER), LARK_ERR_PATH_KEY_USAGE);
    EXPECT_EQ(verifier.error(),
              "[LARK_CERT_Verify] OCSP인증서 경로 검증 시, 키용도 검증을 실패하였습니다. <zephlib> OCSP용 인증서가 "
              "아닙니다.");
    EXPECT_EQ(verify(plain, LARK_CERT_TYPE_TIME_STAMPING), LARK_ERR_PATH_KEY_USAGE);
    EXPECT_EQ(verify(user("extendedKeyUsage = 1.2.3.4\n")), LARK_OK);
    EXPECT_EQ(verify(user("extendedKeyUsage = critical, 1.2.3.4\n")), LARK_ERR_PATH_KEY_USAGE);

    addCa(caExtensions() + "extendedKeyUsage = 1.2.3.4\n");
    EXPECT_EQ(verify(user("extendedKeyUsage = OCSPSigning\n"), LARK_CERT_TYPE_OCSP_RESPONDER), LARK_ERR_PATH_KEY_USAGE);
}

TEST_F(HostilePath, StrictRulesAskMoreOfTheEndEntity) {
    const std::pair<std::string, int> cases[] = {
        {"keyUsage = nonRepudiation\n", LARK_ERR_PATH_KEY_USAGE},
        {"basicConstraints = CA:TRUE\n", LARK_ERR_PATH_BASIC_CONSTRAINTS},
        {"nameConstraints = permitted;DNS:a.kr\n", LARK_ERR_PATH_INVALID},
        {"inhibitAnyPolicy = 0\n", LARK_ERR_PATH_INVALID},
    };
    for (const auto& [amendment, status] : cases) {
        const ByteString cert = user(amendment);
        verifier.setRange(LARK_RANGE_FULL);
        EXPECT_EQ(verify(cert, LARK_CERT_TYPE_SIGNING), LARK_OK) << amendment;
        verifier.setRange(LARK_RANGE_STRICT);
        EXPECT_EQ(verify(cert, LARK_CERT_TYPE_SIGNING), status) << amendment;
    }
}

TEST_F(HostilePath, ANameMustSatisfyEveryCa) {
    addCa(caExtensions() +
          "nameConstraints = permitted;DNS:good.com, permitted;DNS:fine.org, excluded;DNS:bad.good.com,"
          "permitted;email:good.com, permitted;IP:10.0.0.0/255.0.0.0\n");
    for (const char* name : {"DNS:www.good.com", "DNS:FINE.org", "email:kim@good.com", "IP:10.1.2.3", "RID:1.2.3"}) {
        EXPECT_EQ(verify(user(std::string("subjectAltName = ") + name)), LARK_OK) << name;
    }
    for (const char* name :
         {"DNS:good.com.evil.org", "DNS:BAD.good.com", "DNS:good.com, DNS:evil.org", "IP:11.0.0.1"}) {
        EXPECT_EQ(verify(user(std::string("subjectAltName = ") + name)), LARK_ERR_PATH_NAME_CONSTRAINTS) << name;
    }
    EXPECT_EQ(verify(user("", "/CN=User/emailAddress=kim@good.com")), LARK_OK);
    EXPECT_EQ(verify(user("", "/CN=User/emailAddress=kim@good.com/emailAddress=kim@evil.org")),
              LARK_ERR_PATH_NAME_CONSTRAINTS);
    EXPECT_THAT(verifier.error(), HasSubstr("발급자가 요구하는 이름 형식을 가지고 있지 않습니다."));

    addCa(caExtensions() + "nameConstraints = permitted;DNS:evil.org\n");
    for (const char* name : {"DNS:evil.org", "DNS:good.com", "DNS:other.net"}) {
        EXPECT_EQ(verify(user(std::string("subjectAltName = ") + name)), LARK_ERR_PATH_NAME_CONSTRAINTS) << name;
    }
}

TEST_F(HostilePath, ASecondInstanceOfAnExtensionCannotCoverForTheFirst) {
    addCa(caExtensions() + "nameConstraints = permitted;DNS:good.com\n");
    const auto cert = libcryptoCertificate(user("subjectAltName = DNS:evil.org"));
    const auto cover = libcryptoCertificate(user("subjectAltName = DNS:good.com"));
    X509_add_ext(cert.get(), X509_get_ext(cover.get(), X509_get_ext_by_NID(cover.get(), NID_subject_alt_name, -1)), -1);
    requireLibcrypto(X509_sign(cert.get(), libcryptoPrivateKey(issuer.key).get(), EVP_sha256()) > 0);
    EXPECT_EQ(verify(toDer<i2d_X509>(cert.get())), LARK_ERR_PATH_INVALID);
    EXPECT_THAT(verifier.error(), HasSubstr("(2 5 29 17) twice"));
}

TEST_F(HostilePath, AnInhibitedAnyPolicyStandsForNothing) {
    addCa(caExtensions() + "inhibitAnyPolicy = 0\n");
    EXPECT_EQ(verify(user()), LARK_OK);
    EXPECT_EQ(verify(user("certificatePolicies = 2.5.29.32.0\n")), LARK_ERR_PATH_POLICY);
}

TEST_F(HostilePath, IssuersInACycleEndTheSearch) {
    const auto ca = [](const char* name, const Identity& holder, std::optional<Identity> signer) {
        return issueCertificate({.subject = name,
                                 .issuer = signer,
                                 .key = holder.key,
                                 .extensions = caExtensions() + "authorityKeyIdentifier = keyid:always\n"});
    };
    const Identity b = ca("/CN=B", TestPki::aliceKm(), ca("/CN=A", TestPki::alice(), std::nullopt));
    issuer = ca("/CN=A", TestPki::alice(), b);
    authorities = {b.certificate, issuer.certificate};
    EXPECT_EQ(verify(user()), LARK_ERR_PATH_BUILD);
    EXPECT_THAT(verifier.error(), HasSubstr("The compose path is failed."));
}

TEST_F(HostilePath, ARootOfTheSameNameIsNotTheTrustedOne) {
    issuer = issueCertificate(
        {.subject = "/C=KR/O=Larkspur/OU=Test/CN=Root CA", .issuer = std::nullopt, .extensions = caExtensions()});
    authorities.push_back(issuer.certificate);
    EXPECT_EQ(verify(user()), LARK_ERR_UNTRUSTED_ROOT);
}

TEST_F(HostilePath, ABlockedResponderIsNoGoodNews) {
    const ByteString cert = user("authorityInfoAccess = OCSP;URI:http://127.0.0.1:1/\n");
    EXPECT_EQ(verify(cert), LARK_OK);
    verifier.setRange(LARK_RANGE_FULL, LARK_CHECK_OCSP | LARK_CHECK_CRL);
    EXPECT_EQ(verify(cert), LARK_ERR_OCSP_CONNECT);
}

}  // namespace
}  // namespace Halyard::test
