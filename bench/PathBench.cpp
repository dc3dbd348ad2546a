#include <openssl/x509v3.h>

#include "Bench.h"
#include "LarkApi/verify/KeptPaths.h"
#include "support/Api.h"
#include "support/CaPubs.h"
#include "support/Der.h"
#include "support/HttpServer.h"
#include "support/peers/Issuer.h"
#include "support/peers/Libcrypto.h"
#include "support/peers/Slapd.h"
#include "support/peers/UnknownIssuers.h"

namespace Halyard::bench {
namespace {

using namespace test;

void freeStack(STACK_OF(X509) * stack) {
    sk_X509_free(stack);
}

/// `cert` with one more extension, whose value is given octet for octet, signed again by `signer`.
ByteString withExtension(const ByteString& cert, const char* oid, ByteView value, const Identity& signer) {
    const auto edited = libcryptoCertificate(cert);
    const auto type = own<ASN1_OBJECT_free>(OBJ_txt2obj(oid, 1));
    const auto octets = own<ASN1_OCTET_STRING_free>(ASN1_OCTET_STRING_new());
    requireLibcrypto(ASN1_OCTET_STRING_set(octets.get(), value.data(), static_cast<int>(value.size())) == 1);
    const auto extension = own<X509_EXTENSION_free>(X509_EXTENSION_create_by_OBJ(nullptr, type.get(), 0, octets.get()));
    requireLibcrypto(X509_add_ext(edited.get(), extension.get(), -1) == 1);
    requireLibcrypto(X509_sign(edited.get(), libcryptoPrivateKey(signer.key).get(), EVP_sha256()) > 0);
    return toDer<i2d_X509>(edited.get());
}

/// A leaf signed by its own key whose authorityKeyIdentifier names an issuer of one RDN, a CN of 1 MB, behind `count`
/// CaPubs certificates of the leaf's issuer's name, each its own issuer: what the leaf says of its issuer is read and
/// prepared once, and each candidate's name once.
void authorityNameOfOneMegabyte(Table& table, size_t count) {
    std::vector<ByteString> authorities{TestPki::root().certificate};
    for (size_t i = 0; i < count; ++i) {
        const Identity ca = issueCertificate({.subject = "/CN=Leaf",
                                              .issuer = std::nullopt,
                                              .key = TestPki::alice().key,
                                              .serial = "3" + std::to_string(i),
                                              .extensions = caExtensions()});
        authorities.push_back(ca.certificate);
    }
    const ByteString name =
        tlv(0x30, {tlv(0x31, {tlv(0x30, {derOid("2.5.4.3"), tlv(0x0C, {ByteString(std::string(kMiB, 'n'))})})})});
    const ByteString aki = tlv(0x30, {tlv(0xA1, {tlv(0xA4, {name})}), tlv(0x82, {hex("01")})});
    const Identity self = issueCertificate(
        {.subject = "/CN=Leaf", .issuer = std::nullopt, .extensions = "keyUsage = critical, digitalSignature\n"});
    const ByteString leaf = withExtension(self.certificate, "2.5.29.35", aki, self);

    const Handle handle;
    require(LARK_CERT_AddTrustedCert(handle, In(TestPki::root().certificate)) == LARK_OK);
    require(LARK_CERT_SetVerifyEnv1(handle, LARK_RANGE_FULL, LARK_CHECK_NONE, 0, nullptr) == LARK_OK);
    require(LARK_CERT_SetCaPubs(handle, In(caPubsOf(authorities))) == LARK_OK);
    table.time({.work = "LARK_CERT_Verify, " + std::to_string(count) +
                        " CaPubs CAs of the issuer's name x an AKI issuer name of 1 MB",
                .ours =
                    [&] {
                        require(LARK_CERT_Verify(handle, In(leaf), LARK_CERT_TYPE_SIGNING, nullptr, 0, nullptr,
                                                 nullptr) == LARK_ERR_PATH_BUILD);
                    },
                .limitSeconds = 0.5,
                .runs = 3});
}

/// A leaf of 4 MiB without authorityKeyIdentifier, signed by TestPki's CA, behind `count` CaPubs certificates of other
/// names: a candidate whose name cannot be the issuer is not tried, so the path costs the list and the leaf once each.
/// `count` CA certificates of other names than any of TestPki's.
std::vector<ByteString> unrelatedAuthorities(size_t count) {
    const Identity unrelated = issueCertificate({.subject = "/CN=Unrelated",
                                                 .issuer = std::nullopt,
                                                 .key = TestPki::alice().key,
                                                 .extensions = caExtensions()});
    std::vector<ByteString> authorities;
    for (size_t i = 0; i < count; ++i) {
        const ByteString name = tlv(
            0x30,
            {tlv(0x31, {tlv(0x30, {derOid("2.5.4.3"), tlv(0x0C, {ByteString("Unrelated " + std::to_string(i))})})})});
        // Each of its own issuer too, as a directory tells certificates apart by issuer and serial.
        authorities.push_back(derReplace(derReplace(unrelated.certificate, {0, 5}, name), {0, 3}, name));
    }
    return authorities;
}

/// A leaf of 4 MiB without authorityKeyIdentifier, signed by TestPki's CA.
ByteString largeLeaf() {
    const Identity plain = issueCertificate(
        {.extensions =
             "keyUsage = critical, digitalSignature\ncertificatePolicies = " + std::string(TestPki::kPolicy) + "\n"});
    return withExtension(plain.certificate, "1.2.410.200004.99.1", tlv(0x04, {ByteString::zeros(4 * kMiB)}),
                         TestPki::ca());
}

void candidatesBeforeALargeCertificate(Table& table, size_t count) {
    std::vector<ByteString> authorities = unrelatedAuthorities(count);
    authorities.push_back(TestPki::root().certificate);
    authorities.push_back(TestPki::ca().certificate);
    const ByteString leaf = largeLeaf();

    const Handle handle;
    require(LARK_CERT_AddTrustedCert(handle, In(TestPki::root().certificate)) == LARK_OK);
    require(LARK_CERT_SetVerifyEnv1(handle, LARK_RANGE_FULL, LARK_CHECK_NONE, 0, nullptr) == LARK_OK);
    require(LARK_CERT_SetCaPubs(handle, In(caPubsOf(authorities))) == LARK_OK);
    table.time({.work = "LARK_CERT_Verify, " + std::to_string(count) + " CaPubs candidates before a 4 MiB certificate",
                .ours =
                    [&] {
                        require(LARK_CERT_Verify(handle, In(leaf), LARK_CERT_TYPE_SIGNING, nullptr, 0, nullptr,
                                                 nullptr) == LARK_OK);
                    },
                .limitSeconds = 0.5,
                .runs = 3});
}

/// The same behind `count` CaPubs certificates of the issuer's own name under another key, each tried in turn: the
/// leaf's signed part is hashed once for all of them, and each costs a signature check under its key.
void sameNameCandidatesBeforeALargeCertificate(Table& table, size_t count) {
    const ByteString issuerName = derAt(TestPki::ca().certificate, {0, 5});
    std::vector<ByteString> authorities;
    for (ByteString& other : unrelatedAuthorities(count)) authorities.push_back(derReplace(other, {0, 5}, issuerName));
    authorities.push_back(TestPki::root().certificate);
    authorities.push_back(TestPki::ca().certificate);
    const ByteString leaf = largeLeaf();

    const Handle handle;
    require(LARK_CERT_AddTrustedCert(handle, In(TestPki::root().certificate)) == LARK_OK);
    require(LARK_CERT_SetVerifyEnv1(handle, LARK_RANGE_FULL, LARK_CHECK_NONE, 0, nullptr) == LARK_OK);
    require(LARK_CERT_SetCaPubs(handle, In(caPubsOf(authorities))) == LARK_OK);
    table.time({.work = "LARK_CERT_Verify, " + std::to_string(count) +
                        " CaPubs candidates of the issuer's name before a 4 MiB certificate",
                .ours =
                    [&] {
                        require(LARK_CERT_Verify(handle, In(leaf), LARK_CERT_TYPE_SIGNING, nullptr, 0, nullptr,
                                                 nullptr) == LARK_OK);
                    },
                .limitSeconds = 0.5,
                .runs = 3});
}

/// The same through the directory, with no CaPubs: the issuer's entry holds `count` other CAs before it. Each run
/// starts afresh, so that no path kept on disk stands in for the search.
void candidatesInTheDirectory(Table& table, size_t count) {
    constexpr char kRootDn[] = "cn=Root CA,ou=Test,o=Larkspur,c=KR";
    constexpr char kCaDn[] = "cn=Issuing CA,ou=Test,o=Larkspur,c=KR";
    std::vector<ByteString> values = unrelatedAuthorities(count);
    values.push_back(TestPki::ca().certificate);
    Slapd slapd;
    slapd.publish(kRootDn, "cACertificate", {TestPki::root().certificate});
    slapd.publish(kCaDn, "cACertificate", values);
    const std::string url = "\nDIR_URL=ldap://127.0.0.1:" + std::to_string(slapd.port());
    const std::string configuration = std::string("[VALIDATOIN_OPTION]\nCA_INFO_COUNT=2\n[CA_INFO1]\nCA_DN=") +
                                      kRootDn + url + "\n[CA_INFO2]\nCA_DN=" + kCaDn + url + "\n";
    const ByteString leaf = largeLeaf();
    table.time(
        {.work = "LARK_CERT_Verify, " + std::to_string(count) +
                 " directory candidates before a 4 MiB certificate, with a new handle",
         .ours =
             [&] {
                 const Handle handle;
                 handle.configure(configuration);
                 require(LARK_CERT_AddTrustedCert(handle, In(TestPki::root().certificate)) == LARK_OK);
                 require(LARK_CERT_SetVerifyEnv1(handle, LARK_RANGE_FULL, LARK_CHECK_NONE, 0, nullptr) == LARK_OK);
                 require(LARK_CERT_Verify(handle, In(leaf), LARK_CERT_TYPE_SIGNING, nullptr, 0, nullptr, nullptr) ==
                         LARK_OK);
             },
         .limitSeconds = 0.5,
         .runs = 3});
}

// Both sides hold the root ready, and decode the other two certificates every time.
const Suite kSuite("Paths", [](Table& table) {
    authorityNameOfOneMegabyte(table, 40);
    authorityNameOfOneMegabyte(table, 80);
    candidatesBeforeALargeCertificate(table, 2000);
    candidatesBeforeALargeCertificate(table, 4000);
    sameNameCandidatesBeforeALargeCertificate(table, 2000);
    sameNameCandidatesBeforeALargeCertificate(table, 4000);
    candidatesInTheDirectory(table, 2000);
    candidatesInTheDirectory(table, 4000);

    const ByteString& user = TestPki::alice().certificate;
    const test::Handle handle;
    require(LARK_CERT_AddTrustedCert(handle, test::In(TestPki::root().certificate)) == LARK_OK);
    require(LARK_CERT_SetVerifyEnv1(handle, LARK_RANGE_FULL, LARK_CHECK_NONE, 0, nullptr) == LARK_OK);
    const ByteString caPubs = test::testCaPubs();
    const auto ours = [&] {
        require(LARK_CERT_SetCaPubs(handle, test::In(caPubs)) == LARK_OK);
        require(LARK_CERT_Verify(handle, test::In(user), LARK_CERT_TYPE_SIGNING, nullptr, 0, nullptr, nullptr) ==
                LARK_OK);
    };

    const auto store = test::own<X509_STORE_free>(X509_STORE_new());
    X509_STORE_add_cert(store.get(), test::libcryptoCertificate(TestPki::root().certificate).get());
    const auto openssl = [&] {
        const auto cert = test::libcryptoCertificate(user);
        const auto ca = test::libcryptoCertificate(TestPki::ca().certificate);
        const auto untrusted = test::own<freeStack>(sk_X509_new_null());
        sk_X509_push(untrusted.get(), ca.get());
        const auto context = test::own<X509_STORE_CTX_free>(X509_STORE_CTX_new());
        require(X509_STORE_CTX_init(context.get(), store.get(), cert.get(), untrusted.get()) == 1);
        require(X509_verify_cert(context.get()) == 1);
    };
    table.compare({.work = "Verify a path of three certificates", .ours = ours, .openssl = openssl, .required = 2});

    // A thousand calls on one handle, each under an issuer of its own whose certificate a hostile server pads to
    // 256 KiB: each fails, and the handle keeps no more than the bound of what it keeps between calls.
    constexpr int kCalls = 1000;
    const test::UnknownIssuers* issuers = nullptr;
    const test::HttpServer hostile([&](const test::HttpRequest& request) {
        return test::httpResponse(issuers->issuer(std::stoi(request.path.substr(1))));
    });
    const test::UnknownIssuers shape(hostile.url("/"), 256 * kKiB);
    issuers = &shape;
    const test::Handle unknowing;
    require(LARK_CERT_AddTrustedCert(unknowing, test::In(TestPki::root().certificate)) == LARK_OK);
    require(LARK_CERT_SetVerifyEnv1(unknowing, LARK_RANGE_FULL, LARK_CHECK_NONE, 0, nullptr) == LARK_OK);
    const auto unknownIssuers = [&](int first, int count) {
        for (int n = first; n < first + count; ++n) {
            require(LARK_CERT_Verify(unknowing, test::In(shape.leaf(n)), LARK_CERT_TYPE_SIGNING, nullptr, 0, nullptr,
                                     nullptr) == LARK_ERR_UNTRUSTED_ROOT);
        }
    };
    // The first calls bring the memory that one call works in (the answer, its decoding, the server's making of
    // it) into the resident set, so that the row shows what the handle keeps.
    constexpr int kFirstCalls = 10;
    unknownIssuers(0, kFirstCalls);
    table.peakMemory({.work = "1000 verifications under unknown issuers of 256 KiB, one handle, peak memory against "
                              "the 4 MiB it may keep",
                      .ours = [&] { unknownIssuers(kFirstCalls, kCalls); },
                      .contentBytes = KeptPaths::kMaxBytes,
                      .limit = 2});
});

}  // namespace
}  // namespace Halyard::bench
