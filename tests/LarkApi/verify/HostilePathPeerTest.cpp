// Paths made to order, each with one thing wrong that a careless validator would let through.

#include <openssl/x509v3.h>

#include <bit>

#include <gmock/gmock.h>

#include "LarkApi/verify/Verifier.h"
#include "NvProcess/cert/KeyUsage.h"
#include "support/NameForms.h"
#include "support/peers/Issuer.h"
#include "support/peers/Libcrypto.h"
#include "support/peers/OpenSsl.h"
#include "support/peers/Process.h"

namespace Halyard::test {
namespace {

using testing::HasSubstr;
using namespace std::string_literals;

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
        // keyCertSign and cRLSign set where the count says that no bit is.
        {"keyUsage = critical,DER:03:02:07:86\n", LARK_ERR_PATH_KEY_USAGE},
        {"keyUsage = critical,DER:03:02:06:06\n", LARK_ERR_PATH_KEY_USAGE},
        {"keyUsage = critical,DER:03:02:01:07\n", LARK_OK},
        {"keyUsage = critical,DER:03:02:08:06\n", LARK_ERR_PATH_KEY_USAGE},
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

// A root or a CA whose key is of an algorithm or size that is not supported keeps the path's status, and the text
// names the key.
TEST_F(HostilePath, AKeyThatIsNotSupportedIsNamed) {
    const OpenSsl openssl;
    const std::pair<const char*, const char*> keys[] = {
        {"EC -pkeyopt ec_paramgen_curve:P-256", "The key (ECDSA (1 2 840 10045 2 1)) is of an algorithm or size"},
        {"RSA -pkeyopt rsa_keygen_bits:4096", "The key (RSA 4096 bits) is of an algorithm or size"},
    };
    for (const auto& [key, named] : keys) {
        SCOPED_TRACE(key);
        const ByteString der = openssl.bytes(std::string("genpkey -outform DER -algorithm ") + key);
        const Identity root = issueCertificate({.subject = "/C=KR/O=Larkspur/CN=Other Root",
                                                .issuer = std::nullopt,
                                                .key = der,
                                                .extensions = caExtensions()});
        const Verifier trusting(root.certificate);
        trusting.setCaPubs(caPubsOf({root.certificate}));
        issuer = root;
        EXPECT_EQ(trusting.verify(user()), LARK_ERR_PATH_BUILD);
        EXPECT_THAT(trusting.error(), HasSubstr(std::string("A CA certificate's key: ") + named));

        startAgain();
        issuer = issueCertificate({.subject = "/C=KR/O=Larkspur/CN=Other CA",
                                   .issuer = TestPki::root(),
                                   .key = der,
                                   .extensions = caExtensions()});
        authorities = {TestPki::root().certificate, issuer.certificate};
        EXPECT_EQ(verify(user()), LARK_ERR_PATH_INVALID);
        EXPECT_THAT(verifier.error(), HasSubstr(std::string("The issuer's certificate: ") + named));
    }
}

/// `cert` with one more extension, whose value is given octet for octet, signed again by `signer`.
ByteString withExtension(const ByteString& cert, const char* oid, ByteView value, bool critical,
                         const Identity& signer) {
    const auto edited = libcryptoCertificate(cert);
    const auto type = own<ASN1_OBJECT_free>(OBJ_txt2obj(oid, 1));
    const auto octets = own<ASN1_OCTET_STRING_free>(ASN1_OCTET_STRING_new());
    requireLibcrypto(ASN1_OCTET_STRING_set(octets.get(), value.data(), static_cast<int>(value.size())) == 1);
    const auto extension =
        own<X509_EXTENSION_free>(X509_EXTENSION_create_by_OBJ(nullptr, type.get(), critical ? 1 : 0, octets.get()));
    requireLibcrypto(X509_add_ext(edited.get(), extension.get(), -1) == 1);
    requireLibcrypto(X509_sign(edited.get(), libcryptoPrivateKey(signer.key).get(), EVP_sha256()) > 0);
    return toDer<i2d_X509>(edited.get());
}

// RFC 5280, 4.2.1.10: each list holds at least one subtree, and one of them is there.
TEST_F(HostilePath, ANameConstraintThatSaysNothingFailsTheCa) {
    const struct {
        const char* name;
        ByteString value;
        int status;
    } cases[] = {
        {"permitting a.com", hex("300B A009 3007 8205 612E636F6D"), LARK_OK},
        {"empty", {}, LARK_ERR_PATH_INVALID},
        {"not a NameConstraints", hex("0500"), LARK_ERR_PATH_INVALID},
        {"an empty NameConstraints", hex("3000"), LARK_ERR_PATH_INVALID},
        {"no permitted subtree", hex("3002 A000"), LARK_ERR_PATH_INVALID},
        {"no excluded subtree", hex("3002 A100"), LARK_ERR_PATH_INVALID},
        {"permitting a.com, excluding none", hex("300D A009 3007 8205 612E636F6D A100"), LARK_ERR_PATH_INVALID},
    };
    for (const auto& [name, value, status] : cases) {
        for (const bool critical : {true, false}) {
            startAgain();
            addCa(caExtensions());
            issuer.certificate = withExtension(issuer.certificate, "2.5.29.30", value, critical, TestPki::ca());
            authorities.back() = issuer.certificate;
            EXPECT_EQ(verify(user()), status) << name << verifier.error();
        }
    }
}

// Each record is read to its end and in its order: a constraint that stands out of its place, or twice, must not
// leave the rest of the extension unread and the CA less constrained than its clean form.
TEST_F(HostilePath, AConstraintOutOfItsShapeFailsTheCa) {
    const std::string outside = "subjectAltName = DNS:b.com\n";
    const std::string excluded = "subjectAltName = DNS:c.com\n";
    const struct {
        const char* name;
        std::string constraint;
        std::string userName;
        int status;
    } cases[] = {
        {"permitting a.com", "nameConstraints = DER:30:0B:A0:09:30:07:82:05:61:2E:63:6F:6D\n", outside,
         LARK_ERR_PATH_NAME_CONSTRAINTS},
        {"excluded before permitted",
         "nameConstraints = "
         "DER:30:16:A1:09:30:07:82:05:7A:2E:63:6F:6D:A0:09:30:07:82:05:61:2E:63:6F:6D\n",
         outside, LARK_ERR_PATH_INVALID},
        {"excluding c.com", "nameConstraints = DER:30:0B:A1:09:30:07:82:05:63:2E:63:6F:6D\n", excluded,
         LARK_ERR_PATH_NAME_CONSTRAINTS},
        {"two excluded lists",
         "nameConstraints = "
         "DER:30:16:A1:09:30:07:82:05:7A:2E:63:6F:6D:A1:09:30:07:82:05:63:2E:63:6F:6D\n",
         excluded, LARK_ERR_PATH_INVALID},
    };
    for (const auto& [name, constraint, userName, status] : cases) {
        startAgain();
        addCa(caExtensions() + constraint);
        EXPECT_EQ(verify(user(userName)), status) << name << verifier.error();
    }
}

TEST_F(HostilePath, APathLengthOutOfItsShapeFailsTheCa) {
    const std::pair<const char*, int> cases[] = {
        {"30:06:01:01:FF:02:01:00", LARK_ERR_PATH_INVALID},
        {"30:08:01:01:FF:05:00:02:01:00", LARK_ERR_PATH_BASIC_CONSTRAINTS},
        {"30:09:01:01:FF:01:01:FF:02:01:00", LARK_ERR_PATH_BASIC_CONSTRAINTS},
        {"30:06:01:01:FF:80:01:00", LARK_ERR_PATH_BASIC_CONSTRAINTS},
        {"30:07:01:01:FF:A0:02:02:00", LARK_ERR_PATH_BASIC_CONSTRAINTS},
    };
    for (const auto& [value, status] : cases) {
        startAgain();
        addCa(caExtensions() + "basicConstraints = critical, DER:" + value + "\n");
        addCa(caExtensions());
        EXPECT_EQ(verify(user()), status) << value << verifier.error();
    }
}

/// `cert` around another TBSCertificate, signed by `signer` as the peer signs it.
ByteString resignedTbs(ByteView tbs, const ByteString& cert, const Identity& signer) {
    const auto key = libcryptoPrivateKey(signer.key);
    const auto context = own<EVP_MD_CTX_free>(EVP_MD_CTX_new());
    requireLibcrypto(EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1);
    size_t size = 0;
    requireLibcrypto(EVP_DigestSign(context.get(), nullptr, &size, tbs.data(), tbs.size()) == 1);
    std::vector<u8> signature(size);
    requireLibcrypto(EVP_DigestSign(context.get(), signature.data(), &size, tbs.data(), tbs.size()) == 1);
    return tlv(0x30, {tbs, derAt(cert, {1}), tlv(0x03, {hex("00"), ByteView(signature.data(), size)})});
}

// RFC 5280, 4.1: after subjectPublicKeyInfo only [1], [2] and [3] stand, in that order, each once; unique identifiers
// come with v2 (4.1.2.8), extensions with v3 (4.1.2.9). A certificate in any other shape does not decode, so that
// no extension of it is passed over unseen, nor honoured where its version has none.
TEST_F(HostilePath, ACertificateIsReadToItsEnd) {
    const ByteString cert = user("1.2.3.4 = critical, DER:05:00\n");
    const ByteString tbs = derAt(cert, {0});
    const ByteString extensions = derAt(tbs, {7});
    const ByteString list = derContents(extensions);
    const auto withFields = [&](std::initializer_list<ByteView> fields) {
        ByteString content;
        for (const ByteView field : fields) content += field;
        return resignedTbs(derReplace(tbs, {7}, content), cert, TestPki::ca());
    };
    const auto asVersion = [&](const char* version, ByteView rest) {
        const ByteString edited = derReplace(derReplace(tbs, {7}, rest), {0}, hex(version));
        return resignedTbs(edited, cert, TestPki::ca());
    };
    // The unknown critical extension is seen, and refused.
    ASSERT_EQ(verify(resignedTbs(tbs, cert, TestPki::ca())), LARK_ERR_PATH_INVALID) << verifier.error();
    const struct {
        const char* name;
        ByteString cert;
    } cases[] = {
        {"a context element before the extensions", withFields({hex("A4020500"), extensions})},
        {"a NULL before the extensions", withFields({hex("0500"), extensions})},
        {"the extensions twice", withFields({tlv(0xA3, {hex("3000")}), extensions})},
        {"the extensions under [4]", withFields({tlv(0xA4, {list})})},
        {"a unique identifier after the extensions", withFields({extensions, hex("810200AA")})},
        {"a NULL after the extensions", withFields({extensions, hex("0500")})},
        {"extensions in a v1 certificate", asVersion("A003020100", extensions)},
        {"extensions in a v2 certificate", asVersion("A003020101", extensions)},
        {"a unique identifier in a v1 certificate", asVersion("A003020100", hex("810200AA"))},
    };
    for (const auto& [name, hostile] : cases) {
        EXPECT_EQ(verify(hostile), LARK_ERR_PATH_BUILD) << name << verifier.error();
    }
    // A v2 certificate may carry unique identifiers.
    EXPECT_NE(verify(asVersion("A003020101", hex("810200AA 820200BB"))), LARK_ERR_PATH_BUILD) << verifier.error();
}

/// An extension line of x509v3_config(5) whose value is `der`, octet for octet.
std::string extensionLine(const char* name, ByteView der, bool critical = false) {
    return std::string(name) + " = " + (critical ? "critical," : "") + "DER:" + std::string(toHex(der).text()) + "\n";
}

// X.501: a Name is a SEQUENCE OF RDNs, each a SET OF one or more {type, value}, and a directoryName is one Name under a
// constructed [4]. No other shape is a name wherever it stands: the certificate, the CA or the getter fails with it.
TEST_F(HostilePath, AMalformedNameIsNoNameWhereverItStands) {
    const ByteString plain = user();
    const ByteString tbs = derAt(plain, {0});
    constexpr size_t kIssuer = 3;
    constexpr size_t kSubject = 5;
    const Handle loader;
    const auto loads = [&](ByteView cert) { return LARK_CERT_Load(loader, In(cert)); };
    using Getter = int (*)(LarkApiContext*, int, char*);
    const struct {
        const char* extension;
        Getter getter;
        ByteString (*value)(ByteView directoryName);
    } getters[] = {
        {"subjectAltName", LARK_CERT_GetSubjectAltName, [](ByteView name) { return tlv(0x30, {name}); }},
        {"issuerAltName", LARK_CERT_GetIssuerAltName, [](ByteView name) { return tlv(0x30, {name}); }},
        {"authorityKeyIdentifier", LARK_CERT_GetAuthKeyID,
         [](ByteView name) {
             return tlv(0x30, {tlv(0xA1, {name}), hex("820101")});
         }},
        {"crlDistributionPoints", LARK_CERT_GetCRLDP,
         [](ByteView name) { return tlv(0x30, {tlv(0x30, {tlv(0xA0, {tlv(0xA0, {name})})})}); }},
        {"crlDistributionPoints", LARK_CERT_GetCRLDP,
         [](ByteView name) {
             return tlv(0x30, {tlv(0x30, {tlv(0xA0, {tlv(0xA0, {hex("8604 612E6B72")})}), tlv(0xA2, {name})})});
         }},
    };
    for (const size_t field : {kIssuer, kSubject}) {
        for (const NameForm& form : nameForms(derAt(tbs, {field}))) {
            if (form.name.empty()) continue;
            SCOPED_TRACE(form.label);
            const ByteString cert = resignedTbs(derReplace(tbs, {field}, form.name), plain, TestPki::ca());
            EXPECT_EQ(verify(cert), form.isSound ? LARK_OK : LARK_ERR_PATH_BUILD) << field << verifier.error();
            EXPECT_EQ(loads(cert), form.isSound ? LARK_OK : LARK_ERR_BAD_CERT) << field;
        }
    }
    for (const NameForm& form : nameForms(derAt(tbs, {kSubject}))) {
        SCOPED_TRACE(form.label);
        for (const auto& [extension, getter, value] : getters) {
            const ByteString cert = user(extensionLine(extension, value(form.directoryName)));
            char text[4096] = "";
            const int status = loads(cert) == LARK_OK ? getter(loader, sizeof text, text) : LARK_ERR_BAD_CERT;
            if (form.isSound) {
                EXPECT_EQ(status, LARK_OK) << extension << ": " << loader.error();
            } else {
                EXPECT_NE(status, LARK_OK) << extension << ": " << text;
            }
        }
    }

    // Where a CA constrains directory names: as an alternative name of the user, and as a subtree base of the CA.
    const ByteString bad = tlv(0x30, {tlv(0x31, {tlv(0x30, {derOid("2.5.4.10"), tlv(0x0C, {ByteString("Bad")})})})});
    addCa(caExtensions() +
          extensionLine("nameConstraints", tlv(0x30, {tlv(0xA1, {tlv(0x30, {tlv(0xA4, {bad})})})}), true));
    for (const NameForm& form : nameForms(derAt(tbs, {kSubject}))) {
        SCOPED_TRACE(form.label);
        const ByteString cert = user(extensionLine("subjectAltName", tlv(0x30, {form.directoryName})));
        EXPECT_EQ(verify(cert), form.isSound ? LARK_OK : LARK_ERR_PATH_NAME_CONSTRAINTS) << verifier.error();
    }
    for (const NameForm& form : nameForms(derAt(tbs, {kSubject}))) {
        SCOPED_TRACE(form.label);
        startAgain();
        const ByteString permitted = tlv(0x30, {tlv(0xA0, {tlv(0x30, {form.directoryName})})});
        addCa(caExtensions() + extensionLine("nameConstraints", permitted, true));
        EXPECT_EQ(verify(user()), form.isSound ? LARK_OK : LARK_ERR_PATH_INVALID) << verifier.error();
    }
}

// RFC 5280, 7.1: a subtree holds every spelling of its names, and a name with a letter or a NUL more is another.
TEST_F(HostilePath, SubtreesCompareNamesAsRfc5280Does) {
    const char* const kName = "/C=KR/O=Larkspur/CN=Issuing CA";
    const ByteString subject = derAt(user("", kName), {0, 5});
    ASSERT_EQ(derAt(subject, {1, 0, 1})[0], 0x0C) << "O is a UTF8String";
    const auto constrainAs = [&](u8 list, ByteView base, const char* name) {
        startAgain();
        const ByteString subtrees = tlv(list, {tlv(0x30, {tlv(0xA4, {base})})});
        addCa(caExtensions() + extensionLine("nameConstraints", tlv(0x30, {subtrees}), true));
        return verify(user("", name));
    };
    const auto constrain = [&](u8 list, ByteView base) { return constrainAs(list, base, kName); };
    for (const Respelling& other : respellings(subject)) {
        SCOPED_TRACE(other.label);
        EXPECT_EQ(constrain(0xA1, other.name),
                  other.isSame || other.cannotTell ? LARK_ERR_PATH_NAME_CONSTRAINTS : LARK_OK)
            << verifier.error();
        EXPECT_EQ(constrain(0xA0, other.name), other.isSame ? LARK_OK : LARK_ERR_PATH_NAME_CONSTRAINTS)
            << verifier.error();
    }

    // Names are the same whatever the order of their RDNs, so a subject that is a name of the excluded subtree
    // written in another order lies in it; a permitted subtree holds only the names that start with it.
    const std::vector<ByteString> rdns = derChildren(subject);
    const ByteString country = rdns[0];
    const ByteString organisation = rdns[1];
    const struct {
        const char* label;
        ByteString base;
        const char* name;
        int excluded, permitted;
    } reordered[] = {
        {"C, O against O, CN, C", tlv(0x30, {country, organisation}), "/O=Larkspur/CN=Issuing CA/C=KR",
         LARK_ERR_PATH_NAME_CONSTRAINTS, LARK_ERR_PATH_NAME_CONSTRAINTS},
        {"O, C against C, O, CN", tlv(0x30, {organisation, country}), kName, LARK_ERR_PATH_NAME_CONSTRAINTS,
         LARK_ERR_PATH_NAME_CONSTRAINTS},
        {"C, O against O, CN, C=US", tlv(0x30, {country, organisation}), "/O=Larkspur/CN=Issuing CA/C=US", LARK_OK,
         LARK_ERR_PATH_NAME_CONSTRAINTS},
        {"C, O, O against O, CN, C", tlv(0x30, {country, organisation, organisation}), "/O=Larkspur/CN=Issuing CA/C=KR",
         LARK_OK, LARK_ERR_PATH_NAME_CONSTRAINTS},
        {"C, O against C, O, CN", tlv(0x30, {country, organisation}), kName, LARK_ERR_PATH_NAME_CONSTRAINTS, LARK_OK},
    };
    for (const auto& row : reordered) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(constrainAs(0xA1, row.base, row.name), row.excluded) << verifier.error();
        EXPECT_EQ(constrainAs(0xA0, row.base, row.name), row.permitted) << verifier.error();
    }
}

/// `count` dNSNames "<prefix><i>.example", each in a GeneralSubtree when `asSubtrees`, in a SEQUENCE.
ByteString dnsNames(size_t count, const std::string& prefix, bool asSubtrees) {
    ByteString contents;
    for (size_t i = 0; i < count; ++i) {
        const ByteString name = tlv(0x82, {ByteString(prefix + std::to_string(i) + ".example")});
        contents += asSubtrees ? tlv(0x30, {name}) : name;
    }
    return tlv(0x30, {contents});
}

// A path spends at most 2^20 comparisons of a name with a subtree: 1024 names against 1024 subtrees are within it, one
// name more is not, and fails as a constraint does. A base of more than 32 octets counts as one comparison for each 32
// octets begun, so that long bases buy no more work: half the names against as many bases of 33 to 64 octets.
TEST_F(HostilePath, NameConstraintsSpendABudgetOfComparisons) {
    const std::string longPrefix(28, 'x');
    const struct {
        std::string basePrefix;
        size_t names;
    } cases[] = {{"x", 1024}, {longPrefix, 512}};
    for (const auto& [basePrefix, names] : cases) {
        SCOPED_TRACE(basePrefix);
        startAgain();
        const ByteString excluded = tlv(0x30, {tlv(0xA1, {derContents(dnsNames(1024, basePrefix, true))})});
        addCa(caExtensions() + extensionLine("nameConstraints", excluded, true));
        EXPECT_EQ(verify(user(extensionLine("subjectAltName", dnsNames(names, "y", false)))), LARK_OK)
            << verifier.error();
        EXPECT_EQ(verify(user(extensionLine("subjectAltName", dnsNames(names + 1, "y", false)))),
                  LARK_ERR_PATH_NAME_CONSTRAINTS);
    }
}

// RFC 3161, 2.3: a time-stamping key is reserved for that purpose, its extendedKeyUsage timeStamping alone.
TEST_F(HostilePath, ATimeStampingKeyServesThatAlone) {
    const std::pair<const char*, int> cases[] = {
        {"extendedKeyUsage = critical, timeStamping\n", LARK_OK},
        {"extendedKeyUsage = timeStamping\n", LARK_OK},
        {"extendedKeyUsage = critical, timeStamping, codeSigning\n", LARK_ERR_PATH_KEY_USAGE},
        {"extendedKeyUsage = critical, codeSigning, timeStamping\n", LARK_ERR_PATH_KEY_USAGE},
        {"extendedKeyUsage = critical, timeStamping, timeStamping\n", LARK_ERR_PATH_KEY_USAGE},
        {"extendedKeyUsage = critical, codeSigning\n", LARK_ERR_PATH_KEY_USAGE},
    };
    for (const auto& [extensions, status] : cases) {
        const ByteString cert = user(extensions);
        EXPECT_EQ(verify(cert, LARK_CERT_TYPE_TIME_STAMPING), status) << extensions << verifier.error();
        // Other uses than time-stamping are not so bound.
        EXPECT_EQ(verify(cert, LARK_CERT_TYPE_SIGNING), LARK_OK) << extensions << verifier.error();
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

// A name that cannot be read as one of its form meets no constraint of that form, be it a permission or an exclusion.
TEST_F(HostilePath, AMalformedNameMeetsNoConstraintOfItsForm) {
    addCa(caExtensions() +
          "nameConstraints = permitted;email:example.com, permitted;DNS:example.com, excluded;IP:0.0.0.0/0.0.0.0\n");
    const std::pair<const char*, int> cases[] = {
        {"email:kim@example.com", LARK_OK},
        {"email:invalid@address@example.com", LARK_ERR_PATH_NAME_CONSTRAINTS},
        {"email:@example.com", LARK_ERR_PATH_NAME_CONSTRAINTS},
        {"DER:30:06:81:04:6B:69:6D:40", LARK_ERR_PATH_NAME_CONSTRAINTS},  // "kim@"
        {"DER:30:02:81:00", LARK_ERR_PATH_NAME_CONSTRAINTS},
        {"DNS:www.example.com", LARK_OK},
        {"DNS:.example.com", LARK_ERR_PATH_NAME_CONSTRAINTS},
        {"DER:30:02:82:00", LARK_ERR_PATH_NAME_CONSTRAINTS},
        {"IP:::1", LARK_OK},
        {"IP:10.0.0.1", LARK_ERR_PATH_NAME_CONSTRAINTS},
        {"DER:30:02:87:00", LARK_ERR_PATH_NAME_CONSTRAINTS},
        {"DER:30:07:87:05:0A:00:00:01:00", LARK_ERR_PATH_NAME_CONSTRAINTS},
        {"DER:30:02:86:00", LARK_OK},  // an empty URI, which nothing constrains
    };
    for (const auto& [name, status] : cases) {
        EXPECT_EQ(verify(user(std::string("subjectAltName = ") + name)), status) << name << verifier.error();
    }
}

/// C=KR, O=`organisation`, CN=User, with the organisation's content octets given in a string type of libcrypto's.
struct Spelling {
    int type;
    std::string organisation;
};

/// Each a way of writing O=Bad: another string type, letter case or spacing, the fullwidth forms, or characters mapped
/// to nothing; or content that is no text of its type, or a NUL in any string type, which cannot be prepared and is no
/// way out either.
const Spelling kBadSpellings[] = {
    {V_ASN1_UTF8STRING, "BAD"},
    {V_ASN1_BMPSTRING, std::string("\0B\0a\0d", 6)},
    {V_ASN1_PRINTABLESTRING, "Bad"},
    {V_ASN1_UTF8STRING, " \tbAd  "},
    {V_ASN1_T61STRING, "bad"},
    {V_ASN1_UNIVERSALSTRING, std::string("\0\0\0b\0\0\0a\0\0\0d", 12)},
    {V_ASN1_UTF8STRING, utf8Bytes(u8"Ｂａｄ")},
    {V_ASN1_T61STRING,
     "B\xFF"
     "d"},  // not CP949, as which the names read it
    {V_ASN1_UTF8STRING,
     "B\xC2\xAD"
     "ad\x7F"},  // a soft hyphen and a DEL
    {V_ASN1_UTF8STRING, std::string("Bad\0", 4)},
    {V_ASN1_PRINTABLESTRING, std::string("Bad\0", 4)},
    {V_ASN1_BMPSTRING, std::string("\0B\0a\0d\0\0", 8)},
    {V_ASN1_IA5STRING, std::string("\0Bad", 4)},
    {V_ASN1_UTF8STRING, std::string("B\0ad", 4)},
    {V_ASN1_UTF8STRING, "Bad\xEF\xBF\xBD"},  // U+FFFD, which RFC 4518, 2.4 prohibits
};

auto nameOf(const Spelling& spelling) {
    auto name = own<X509_NAME_free>(X509_NAME_new());
    const auto add = [&](const char* field, int type, std::string_view value) {
        requireLibcrypto(X509_NAME_add_entry_by_txt(name.get(), field, type, reinterpret_cast<const u8*>(value.data()),
                                                    static_cast<int>(value.size()), -1, 0));
    };
    add("C", V_ASN1_PRINTABLESTRING, "KR");
    add("O", spelling.type, spelling.organisation);
    add("CN", V_ASN1_UTF8STRING, "User");
    return name;
}

/// `cert` signed again by `signer` with the name as its subject, or else as a directoryName alternative name.
ByteString respelled(const ByteString& cert, const Spelling& spelling, bool inSubject, const Identity& signer) {
    const auto edited = libcryptoCertificate(cert);
    const auto name = nameOf(spelling);
    if (inSubject) {
        requireLibcrypto(X509_set_subject_name(edited.get(), name.get()));
    } else {
        const auto names = own<GENERAL_NAMES_free>(GENERAL_NAMES_new());
        auto directoryName = own<GENERAL_NAME_free>(GENERAL_NAME_new());
        GENERAL_NAME_set0_value(directoryName.get(), GEN_DIRNAME, X509_NAME_dup(name.get()));
        requireLibcrypto(sk_GENERAL_NAME_push(names.get(), directoryName.release()) > 0);
        requireLibcrypto(X509_add1_ext_i2d(edited.get(), NID_subject_alt_name, names.get(), 0, X509V3_ADD_DEFAULT));
    }
    requireLibcrypto(X509_sign(edited.get(), libcryptoPrivateKey(signer.key).get(), EVP_sha256()) > 0);
    return toDer<i2d_X509>(edited.get());
}

TEST_F(HostilePath, AnExcludedNameHasNoOtherSpelling) {
    addCa(caExtensions() + "nameConstraints = excluded;dirName:bad\n[bad]\nC = KR\nO = Bad\n");
    for (const bool belowAnotherCa : {false, true}) {
        if (belowAnotherCa) addCa(caExtensions());
        for (const bool inSubject : {true, false}) {
            const char* message = inSubject ? "발급자가 금지하는 이름 형식을 가지고 있습니다."
                                            : "발급자가 금지하는 형식을 가진 주체대체이름이 있습니다.";
            for (const Spelling& spelling : kBadSpellings) {
                const std::string label = testing::PrintToString(spelling.organisation) + (inSubject ? "" : " alt") +
                                          (belowAnotherCa ? " below" : "");
                EXPECT_EQ(verify(respelled(user(), spelling, inSubject, issuer)), LARK_ERR_PATH_NAME_CONSTRAINTS)
                    << label;
                EXPECT_THAT(verifier.error(), HasSubstr(message)) << label;
            }
            for (const Spelling& good : {Spelling{V_ASN1_UTF8STRING, "Good"}, Spelling{V_ASN1_BMPSTRING, "\0B"}}) {
                EXPECT_EQ(verify(respelled(user(), good, inSubject, issuer)), LARK_OK) << verifier.error();
            }
        }
    }
}

TEST_F(HostilePath, APermittedNameHoldsEverySpellingOfItself) {
    addCa(caExtensions() + "nameConstraints = permitted;dirName:good\n[good]\nC = KR\nO = Good\n");
    const std::pair<Spelling, int> cases[] = {
        {{V_ASN1_UTF8STRING, "Good"}, LARK_OK},
        {{V_ASN1_UTF8STRING, " Good  "}, LARK_OK},
        {{V_ASN1_UTF8STRING, "GOOD"}, LARK_OK},
        {{V_ASN1_BMPSTRING, std::string("\0G\0o\0o\0d", 8)}, LARK_OK},
        {{V_ASN1_PRINTABLESTRING, "Good"}, LARK_OK},
        {{V_ASN1_UTF8STRING, "Gold"}, LARK_ERR_PATH_NAME_CONSTRAINTS},
        {{V_ASN1_UTF8STRING, std::string("Good\0", 5)}, LARK_ERR_PATH_NAME_CONSTRAINTS},
    };
    for (const auto& [spelling, status] : cases) {
        EXPECT_EQ(verify(respelled(user(), spelling, true, issuer)), status) << spelling.organisation;
    }
}

TEST_F(HostilePath, ASecondInstanceOfAnExtensionCannotCoverForTheFirst) {
    addCa(caExtensions() + "nameConstraints = permitted;DNS:good.com\n");
    const auto cert = libcryptoCertificate(user("subjectAltName = DNS:evil.org"));
    const auto cover = libcryptoCertificate(user("subjectAltName = DNS:good.com"));
    X509_add_ext(cert.get(), X509_get_ext(cover.get(), X509_get_ext_by_NID(cover.get(), NID_subject_alt_name, -1)), -1);
    requireLibcrypto(X509_sign(cert.get(), libcryptoPrivateKey(issuer.key).get(), EVP_sha256()) > 0);
    // RFC 5280, 4.2: no certificate holds an extension twice, known or not; one that does is no certificate.
    const ByteString twice = toDer<i2d_X509>(cert.get());
    EXPECT_EQ(verify(twice), LARK_ERR_PATH_BUILD);
    EXPECT_THAT(verifier.error(), HasSubstr("The extensions hold an extension twice."));
    EXPECT_EQ(LARK_CERT_Load(verifier, In(twice)), LARK_ERR_BAD_CERT);

    for (const int nid : {NID_authority_key_identifier, NID_subject_key_identifier, NID_key_usage}) {
        SCOPED_TRACE(OBJ_nid2sn(nid));
        const auto again = libcryptoCertificate(user());
        X509_add_ext(again.get(), X509_get_ext(again.get(), X509_get_ext_by_NID(again.get(), nid, -1)), -1);
        requireLibcrypto(X509_sign(again.get(), libcryptoPrivateKey(issuer.key).get(), EVP_sha256()) > 0);
        EXPECT_EQ(LARK_CERT_Load(verifier, In(toDer<i2d_X509>(again.get()))), LARK_ERR_BAD_CERT);
        EXPECT_EQ(verify(toDer<i2d_X509>(again.get())), LARK_ERR_PATH_BUILD);
    }
}

/// `cert` with an empty subject, an empty issuer or both, signed again by `signer`.
ByteString withEmptyNames(const ByteString& cert, bool subject, bool issuerName, const Identity& signer) {
    const auto edited = libcryptoCertificate(cert);
    const auto empty = own<X509_NAME_free>(X509_NAME_new());
    if (subject) requireLibcrypto(X509_set_subject_name(edited.get(), empty.get()));
    if (issuerName) requireLibcrypto(X509_set_issuer_name(edited.get(), empty.get()));
    requireLibcrypto(X509_sign(edited.get(), libcryptoPrivateKey(signer.key).get(), EVP_sha256()) > 0);
    return toDer<i2d_X509>(edited.get());
}

// RFC 5280, 4.1.2.4 and 4.1.2.6: an issuer is a non-empty name, and an empty subject names nobody. A CA of empty
// subject issues nothing that chains to it, and a CA of two empty names is not self-issued, nor a certificate at all.
TEST_F(HostilePath, AnEmptyNameIsNobodys) {
    addCa(caExtensions() + "basicConstraints = critical, CA:true, pathlen:0\n");
    const Identity limited = issuer;
    addCa(caExtensions() + "subjectAltName = DNS:ca.example\n");
    const ByteString nameless = withEmptyNames(issuer.certificate, true, false, limited);
    authorities.back() = nameless;
    // Its user has an empty issuer, and cannot be read.
    EXPECT_EQ(verify(withEmptyNames(user(), false, true, issuer)), LARK_ERR_PATH_BUILD) << verifier.error();
    EXPECT_THAT(verifier.error(), HasSubstr("The issuer is an empty name."));
    // Nor is it the issuer of a name, nor tried for one.
    EXPECT_EQ(verify(user()), LARK_ERR_PATH_BUILD) << verifier.error();

    // A CA of two empty names, which would pass for self-issued below a CA that allows no CA below it but those, is
    // no certificate.
    const ByteString both = withEmptyNames(issuer.certificate, true, true, limited);
    EXPECT_EQ(LARK_CERT_SetCaPubs(verifier, In(caPubsOf({TestPki::root().certificate, both}))), LARK_ERR_BAD_CA_PUBS);
}

/// A keyUsage of the one bit `bit` (0 for digitalSignature), as DER writes it or as BER may: a constructed BIT STRING
/// of an empty segment and then the bits.
ByteString keyUsageOf(int bit, bool constructed) {
    const u8 unused = static_cast<u8>(7 - bit);
    const u8 bits = static_cast<u8>(0x80 >> bit);
    const ByteString primitive = tlv(0x03, {ByteView(&unused, 1), ByteView(&bits, 1)});
    return constructed ? tlv(0x23, {hex("03 01 00"), primitive}) : primitive;
}

// X.690 8.6.4: a BIT STRING in the constructed form is its segments joined, the unused bits in the last; no reader
// takes a segment's header for bits. Each usage reads alike in both forms, in a CA and in a leaf, through the path,
// the certificate types, the recipient of an envelope and the text of the usage; segments of another shape are no
// BIT STRING.
TEST_F(HostilePath, AKeyUsageReadsAlikeInEitherForm) {
    const char* const kNames[] = {"digitalSignature", "nonRepudiation", "keyEncipherment", "dataEncipherment",
                                  "keyAgreement",     "keyCertSign",    "crlSign"};
    struct Outcome {
        int underCa, signing, keyManagement, recipient;
        std::string text;
        bool operator==(const Outcome&) const = default;
    };
    const auto outcome = [&](const ByteString& keyUsage) {
        startAgain();
        addCa(caExtensions() + extensionLine("keyUsage", keyUsage, true));
        Outcome result{.underCa = verify(user())};
        startAgain();
        const ByteString leaf = user(extensionLine("keyUsage", keyUsage, true));
        result.signing = verify(leaf, LARK_CERT_TYPE_SIGNING);
        result.keyManagement = verify(leaf, LARK_CERT_TYPE_KEY_MANAGEMENT);
        Out envelope;
        result.recipient = LARK_CMS_MakeEnvelopedData(verifier, 0, In(leaf), In("content"), LARK_CIPHER_SEED, envelope);
        char text[200] = "";
        if (LARK_CERT_Load(verifier, In(leaf)) == LARK_OK && LARK_CERT_GetKeyUsage(verifier, sizeof text, text) != 0)
            std::snprintf(text, sizeof text, "unread");
        result.text = text;
        return result;
    };
    for (int bit = 0; bit < 7; ++bit) {
        SCOPED_TRACE(kNames[bit]);
        const Outcome primitive = outcome(keyUsageOf(bit, false));
        EXPECT_EQ(primitive.text, kNames[bit]);
        EXPECT_EQ(primitive.underCa, bit == 5 ? LARK_OK : LARK_ERR_PATH_KEY_USAGE);
        EXPECT_EQ(primitive.signing == LARK_OK, bit == 0 || bit == 1);
        EXPECT_EQ(primitive.recipient == LARK_OK, bit == 2 || bit == 4);
        EXPECT_TRUE(outcome(keyUsageOf(bit, true)) == primitive);
    }
    // No bits at all: a segment's length octet is no keyCertSign.
    EXPECT_EQ(outcome(hex("23 06 03 04 00 00 00 00")).underCa, LARK_ERR_PATH_KEY_USAGE);
    // Unused bits before the last segment, a segment of unused bits alone, a constructed segment: no BIT STRING.
    for (const char* shape : {"23 08 03 02 01 80 03 02 07 80", "23 07 03 02 07 80 03 01 07", "23 06 23 04 03 02 07 80",
                              "23 04 04 02 07 80"}) {
        EXPECT_NE(outcome(hex(shape)).signing, LARK_OK) << shape;
    }
}

/// The keyUsage BIT STRING of the flags `flags` (keyUsage::kDigitalSignature is 0x8000, decipherOnly 0x0080), as DER
/// writes it: no trailing zero octet, the unused bits counted; 03 01 00 for none.
ByteString keyUsageOfFlags(u16 flags) {
    if (flags == 0) return hex("03 01 00");
    const u8 octets[] = {static_cast<u8>(flags >> 8), static_cast<u8>(flags)};
    const size_t length = octets[1] != 0 ? 2 : 1;
    const u8 unused = static_cast<u8>(std::countr_zero(octets[length - 1]));
    return tlv(0x03, {ByteView(&unused, 1), ByteView(octets, length)});
}

// RFC 5280, 4.2.1.3: where keyUsage appears at least one bit is set, and the key is used only as its bits allow. All
// nine flags count, decipherOnly of the second octet too: a keyUsage that sets none of the first seven is no absent
// one, for a CA, each certificate type, a time-stamping authority, a responder and the recipient of an envelope,
// while the getter shows it as written. OpenSSL answers alike for a CA and for S/MIME signing.
TEST_F(HostilePath, AKeyUsageIsAbsentOrItsBitsAlone) {
    using namespace keyUsage;
    struct Outcome {
        int underCa, any, signing, keyManagement, responder, stamping, recipient;
        std::string text;
        bool operator==(const Outcome&) const = default;
    };
    const OpenSsl openssl;
    openssl.put("root.pem", toPem("CERTIFICATE", TestPki::root().certificate));
    const std::string common = "subjectKeyIdentifier = hash\nauthorityKeyIdentifier = keyid\ncertificatePolicies = "s +
                               TestPki::kPolicy + "\n";
    const auto opensslTakes = [&](const ByteString& chain, const ByteString& leaf, const char* purpose) {
        openssl.put("chain.pem", toPem("CERTIFICATE", TestPki::ca().certificate) + toPem("CERTIFICATE", chain));
        openssl.put("leaf.pem", toPem("CERTIFICATE", leaf));
        return tryCommand(openssl.command(std::string("verify ") + purpose +
                                          " -CAfile root.pem -untrusted chain.pem leaf.pem"),
                          openssl.path())
                   .status == 0;
    };
    const auto outcome = [&](const std::optional<ByteString>& keyUsage) {
        const std::string usage = keyUsage ? extensionLine("keyUsage", *keyUsage, true) : "";
        startAgain();
        addCa(common + "basicConstraints = critical, CA:true\n" + usage);
        const ByteString below = user();
        Outcome result{.underCa = verify(below)};
        EXPECT_EQ(result.underCa == LARK_OK, opensslTakes(issuer.certificate, below, "")) << verifier.error();
        startAgain();
        const auto leaf = [&](const std::string& more) {
            return issueCertificate(
                       {.subject = "/C=KR/O=Larkspur/CN=User", .issuer = issuer, .extensions = common + usage + more})
                .certificate;
        };
        const ByteString plain = leaf("");
        result.any = verify(plain);
        result.signing = verify(plain, LARK_CERT_TYPE_SIGNING);
        EXPECT_EQ(result.signing == LARK_OK, opensslTakes(TestPki::ca().certificate, plain, "-purpose smimesign"));
        result.keyManagement = verify(plain, LARK_CERT_TYPE_KEY_MANAGEMENT);
        result.responder = verify(leaf("extendedKeyUsage = OCSPSigning\n"), LARK_CERT_TYPE_OCSP_RESPONDER);
        result.stamping = verify(leaf("extendedKeyUsage = critical, timeStamping\n"), LARK_CERT_TYPE_TIME_STAMPING);
        Out envelope;
        result.recipient =
            LARK_CMS_MakeEnvelopedData(verifier, 0, In(plain), In("content"), LARK_CIPHER_SEED, envelope);
        char text[200] = "untouched";
        if (LARK_CERT_Load(verifier, In(plain)) != LARK_OK || LARK_CERT_GetKeyUsage(verifier, sizeof text, text) != 0)
            std::snprintf(text, sizeof text, "unread %s", verifier.error().c_str());
        result.text = text;
        return result;
    };
    constexpr int kOk = LARK_OK, kUsage = LARK_ERR_PATH_KEY_USAGE, kNotKm = LARK_ERR_NOT_ENCRYPTION_CERT;
    const struct {
        std::optional<u16> flags;
        Outcome expected;
    } cases[] = {
        {std::nullopt, {kOk, kOk, kOk, kOk, kOk, kOk, kOk, "unread"}},
        {0, {kUsage, kUsage, kUsage, kUsage, kUsage, kUsage, kNotKm, ""}},
        {kDigitalSignature, {kUsage, kOk, kOk, kUsage, kOk, kOk, kNotKm, "digitalSignature"}},
        {kNonRepudiation, {kUsage, kOk, kOk, kUsage, kOk, kOk, kNotKm, "nonRepudiation"}},
        {kKeyEncipherment, {kUsage, kOk, kUsage, kOk, kUsage, kUsage, kOk, "keyEncipherment"}},
        {kDataEncipherment, {kUsage, kOk, kUsage, kUsage, kUsage, kUsage, kNotKm, "dataEncipherment"}},
        {kKeyAgreement, {kUsage, kOk, kUsage, kOk, kUsage, kUsage, kOk, "keyAgreement"}},
        {kKeyCertSign, {kOk, kOk, kUsage, kUsage, kUsage, kUsage, kNotKm, "keyCertSign"}},
        {kCrlSign, {kUsage, kOk, kUsage, kUsage, kUsage, kUsage, kNotKm, "crlSign"}},
        {kEncipherOnly, {kUsage, kOk, kUsage, kUsage, kUsage, kUsage, kNotKm, "encipherOnly"}},
        {kDecipherOnly, {kUsage, kOk, kUsage, kUsage, kUsage, kUsage, kNotKm, "decipherOnly"}},
        {kKeyAgreement | kDecipherOnly, {kUsage, kOk, kUsage, kOk, kUsage, kUsage, kOk, "keyAgreement, decipherOnly"}},
        {kDigitalSignature | kDecipherOnly,
         {kUsage, kOk, kOk, kUsage, kOk, kOk, kNotKm, "digitalSignature, decipherOnly"}},
        {kKeyCertSign | kDecipherOnly, {kOk, kOk, kUsage, kUsage, kUsage, kUsage, kNotKm, "keyCertSign, decipherOnly"}},
        {kDigitalSignature | kNonRepudiation,
         {kUsage, kOk, kOk, kUsage, kOk, kOk, kNotKm, "digitalSignature, nonRepudiation"}},
    };
    for (const auto& [flags, expected] : cases) {
        const std::optional<ByteString> keyUsage =
            flags ? std::optional<ByteString>(keyUsageOfFlags(*flags)) : std::nullopt;
        SCOPED_TRACE(keyUsage ? std::string(toHex(*keyUsage).text()) : "absent");
        Outcome got = outcome(keyUsage);
        if (!flags) got.text = got.text.substr(0, 6);
        EXPECT_TRUE(got == expected) << got.underCa << ' ' << got.any << ' ' << got.signing << ' ' << got.keyManagement
                                     << ' ' << got.responder << ' ' << got.stamping << ' ' << got.recipient << " '"
                                     << got.text << "'";
    }
}

// RFC 5280, 6.1.4 (b): a mapping gives the node of its policy the policies it maps to, and only where no node of that
// depth has the policy does a node of anyPolicy stand for it. Each shape, with each policy asked for and explicit
// policy required, is accepted exactly when openssl accepts it.
TEST_F(HostilePath, PoliciesAreMappedAsOpensslMapsThem) {
    constexpr const char* kQ = "1.2.3.1";
    constexpr const char* kP = "1.2.3.2";
    constexpr const char* kR = "1.2.3.3";
    constexpr const char* kS = "1.2.3.4";
    const auto line = [](const std::string& name, const std::string& value) { return name + " = " + value + "\n"; };
    const struct {
        const char* label;
        std::string first, second;  ///< the lines of the two CAs below the root
        std::string leafPolicies;
    } shapes[] = {
        {"mappings beside anyPolicy",
         line("certificatePolicies", std::string(kQ) + ", 2.5.29.32.0") + line("policyMappings", kQ + ":"s + kP),
         line("certificatePolicies", std::string(kP) + ", 2.5.29.32.0") + line("policyMappings", kP + ":"s + kR), kR},
        {"a mapping without anyPolicy", line("certificatePolicies", kQ) + line("policyMappings", kQ + ":"s + kP),
         line("certificatePolicies", kP), kP},
        {"a mapping of a policy that only anyPolicy stands for",
         line("certificatePolicies", "2.5.29.32.0") + line("policyMappings", kQ + ":"s + kP),
         line("certificatePolicies", kP), kP},
        {"a mapping inhibited",
         line("certificatePolicies", std::string(kQ) + ", 2.5.29.32.0") + line("policyMappings", kQ + ":"s + kP) +
             line("policyConstraints", "requireExplicitPolicy:0, inhibitPolicyMapping:0"),
         line("certificatePolicies", std::string(kP) + ", 2.5.29.32.0") + line("policyMappings", kP + ":"s + kR), kR},
        {"two mappings of one policy",
         line("certificatePolicies", kQ) + line("policyMappings", kQ + ":"s + kP + ", " + kQ + ":" + kS),
         line("certificatePolicies", kS), kS},
    };
    const Identity root = issueCertificate({.subject = "/C=KR/CN=Policy Root",
                                            .issuer = std::nullopt,
                                            .key = TestPki::root().key,
                                            .extensions = caExtensions()});
    ASSERT_EQ(LARK_CERT_AddTrustedCert(verifier, In(root.certificate)), LARK_OK);
    const OpenSsl openssl;
    openssl.put("root.pem", toPem("CERTIFICATE", root.certificate));
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.label);
        const std::string constraints = line("policyConstraints", "requireExplicitPolicy:0");
        const Identity first = issueCertificate({.subject = "/C=KR/CN=Policy CA 1",
                                                 .issuer = root,
                                                 .key = TestPki::alice().key,
                                                 .extensions = caExtensions() + constraints + shape.first});
        const Identity second = issueCertificate({.subject = "/C=KR/CN=Policy CA 2",
                                                  .issuer = first,
                                                  .key = TestPki::aliceKm().key,
                                                  .extensions = caExtensions() + shape.second});
        const ByteString leaf =
            issueCertificate({.subject = "/C=KR/CN=Policy User",
                              .issuer = second,
                              .extensions = userExtensions() + line("certificatePolicies", shape.leafPolicies)})
                .certificate;
        authorities = {root.certificate, first.certificate, second.certificate};
        openssl.put("chain.pem", toPem("CERTIFICATE", first.certificate) + toPem("CERTIFICATE", second.certificate));
        openssl.put("leaf.pem", toPem("CERTIFICATE", leaf));
        for (const char* policy : {kQ, kP, kR, kS}) {
            const CommandResult theirs =
                tryCommand(openssl.command(std::string("verify -policy_check -explicit_policy -policy ") + policy +
                                           " -CAfile root.pem -untrusted chain.pem leaf.pem"),
                           openssl.path());
            EXPECT_EQ(verify(leaf, LARK_CERT_TYPE_ANY, policy) == LARK_OK, theirs.status == 0)
                << policy << ": " << verifier.error() << theirs.output << theirs.errors;
        }
    }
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
