// Work that names could multiply: name constraints against many names, and CMS signers against many certificates.
// Each shape is timed at two sizes, to show that it grows with the input and not with its square.

#include <openssl/x509v3.h>

#include <algorithm>
#include <optional>

#include "Bench.h"
#include "support/Api.h"
#include "support/CaPubs.h"
#include "support/Der.h"
#include "support/TestPki.h"
#include "support/peers/Issuer.h"
#include "support/peers/Libcrypto.h"

namespace Halyard::bench {
namespace {

using namespace test;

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

/// "10,000" for 10000.
std::string thousands(size_t count) {
    return count < 1000 ? std::to_string(count) : std::to_string(count / 1000) + ",000";
}

/// `count` dNSNames "<prefix><i>.example" under `tag`, each as GeneralSubtree when `asSubtrees`.
ByteString dnsNames(size_t count, const std::string& prefix, bool asSubtrees) {
    ByteString contents;
    for (size_t i = 0; i < count; ++i) {
        const ByteString name = tlv(0x82, {ByteString(prefix + std::to_string(i) + ".example")});
        contents += asSubtrees ? tlv(0x30, {name}) : name;
    }
    return tlv(0x30, {contents});
}

/// A sub-CA of TestPki's CA that excludes `count` dNSName subtrees, and a user of it with `count` other dNSNames.
void constraints(Table& table, size_t count) {
    Identity subCa = issueCertificate(
        {.subject = "/C=KR/O=Larkspur/CN=Constraining CA", .key = TestPki::alice().key, .extensions = caExtensions()});
    const ByteString excluded = tlv(0x30, {tlv(0xA1, {derContents(dnsNames(count, "x", true))})});
    subCa.certificate = withExtension(subCa.certificate, "2.5.29.30", excluded, true, TestPki::ca());
    const Identity plain = issueCertificate({.issuer = subCa});
    const ByteString user = withExtension(plain.certificate, "2.5.29.17", dnsNames(count, "y", false), false, subCa);

    const Handle handle;
    require(LARK_CERT_AddTrustedCert(handle, In(TestPki::root().certificate)) == LARK_OK);
    require(LARK_CERT_SetVerifyEnv1(handle, LARK_RANGE_FULL, LARK_CHECK_NONE, 0, nullptr) == LARK_OK);
    const ByteString caPubs = caPubsOf({TestPki::root().certificate, TestPki::ca().certificate, subCa.certificate});
    require(LARK_CERT_SetCaPubs(handle, In(caPubs)) == LARK_OK);
    const std::string size = thousands(count);
    table.time({.work = "LARK_CERT_Verify, " + size + " excluded dNSName subtrees x " + size + " SANs",
                .ours =
                    [&] {
                        require(LARK_CERT_Verify(handle, In(user), LARK_CERT_TYPE_SIGNING, nullptr, 0, nullptr,
                                                 nullptr) == LARK_ERR_PATH_NAME_CONSTRAINTS);
                    },
                .limitSeconds = 0.5,
                .runs = 5});
}

/// A sub-CA of TestPki's CA that excludes `count` subtrees of the form `tag` (dNSName or rfc822Name), and a user of
/// it whose one alternative name of that form has 1 MB: what the check asks of the name itself is asked once, and
/// each comparison reads at most its base.
void constraintsOfOneLargeName(Table& table, size_t count, u8 tag) {
    const bool isMailbox = tag == 0x81;
    Identity subCa = issueCertificate(
        {.subject = "/C=KR/O=Larkspur/CN=Constraining CA", .key = TestPki::alice().key, .extensions = caExtensions()});
    ByteString bases;
    for (size_t i = 0; i < count; ++i)
        bases += tlv(0x30, {tlv(tag, {ByteString("x" + std::to_string(i) + ".example")})});
    subCa.certificate =
        withExtension(subCa.certificate, "2.5.29.30", tlv(0x30, {tlv(0xA1, {bases})}), true, TestPki::ca());
    const std::string large = (isMailbox ? "kim@" : "") + std::string(kMiB, 'y') + ".example";
    const Identity plain = issueCertificate({.issuer = subCa});
    const ByteString user =
        withExtension(plain.certificate, "2.5.29.17", tlv(0x30, {tlv(tag, {ByteString(large)})}), false, subCa);

    const Handle handle;
    require(LARK_CERT_AddTrustedCert(handle, In(TestPki::root().certificate)) == LARK_OK);
    require(LARK_CERT_SetVerifyEnv1(handle, LARK_RANGE_FULL, LARK_CHECK_NONE, 0, nullptr) == LARK_OK);
    const ByteString caPubs = caPubsOf({TestPki::root().certificate, TestPki::ca().certificate, subCa.certificate});
    require(LARK_CERT_SetCaPubs(handle, In(caPubs)) == LARK_OK);
    table.time({.work = "LARK_CERT_Verify, " + thousands(count) + " excluded " +
                        (isMailbox ? "rfc822Name" : "dNSName") + " subtrees x one SAN of 1 MB",
                .ours =
                    [&] {
                        require(LARK_CERT_Verify(handle, In(user), LARK_CERT_TYPE_SIGNING, nullptr, 0, nullptr,
                                                 nullptr) == LARK_OK);
                    },
                .limitSeconds = 0.5,
                .runs = 3});
}

ByteString nameOf(size_t count, bool reversed, const std::string& last);

/// A sub-CA that excludes `count` directoryName subtrees of `rdns` RDNs, and a user of it with `count` directoryNames
/// that share all but the last RDN of each: every comparison reads the whole base.
void directoryNames(Table& table, size_t count, size_t rdns) {
    Identity subCa = issueCertificate(
        {.subject = "/C=KR/O=Larkspur/CN=Constraining CA", .key = TestPki::alice().key, .extensions = caExtensions()});
    const ByteString base = tlv(0x30, {tlv(0xA4, {nameOf(rdns, false, "Other")})});
    const ByteString name = tlv(0xA4, {nameOf(rdns, false, "Last")});
    ByteString bases;
    ByteString names;
    for (size_t i = 0; i < count; ++i) {
        bases += base;
        names += name;
    }
    subCa.certificate =
        withExtension(subCa.certificate, "2.5.29.30", tlv(0x30, {tlv(0xA1, {bases})}), true, TestPki::ca());
    const Identity plain = issueCertificate({.issuer = subCa});
    const ByteString user = withExtension(plain.certificate, "2.5.29.17", tlv(0x30, {names}), false, subCa);

    const Handle handle;
    require(LARK_CERT_AddTrustedCert(handle, In(TestPki::root().certificate)) == LARK_OK);
    require(LARK_CERT_SetVerifyEnv1(handle, LARK_RANGE_FULL, LARK_CHECK_NONE, 0, nullptr) == LARK_OK);
    const ByteString caPubs = caPubsOf({TestPki::root().certificate, TestPki::ca().certificate, subCa.certificate});
    require(LARK_CERT_SetCaPubs(handle, In(caPubs)) == LARK_OK);
    table.time({.work = "LARK_CERT_Verify, " + thousands(count) + " excluded directoryName subtrees x " +
                        thousands(count) + " directoryNames of " + std::to_string(rdns) + " RDNs",
                .ours =
                    [&] {
                        require(LARK_CERT_Verify(handle, In(user), LARK_CERT_TYPE_SIGNING, nullptr, 0, nullptr,
                                                 nullptr) == LARK_ERR_PATH_NAME_CONSTRAINTS);
                    },
                .limitSeconds = 0.5,
                .runs = 5});
}

/// A Name of `count` RDNs "OU=Unit <i>", the last one changed to `last`, in the order given.
ByteString nameOf(size_t count, bool reversed, const std::string& last) {
    std::vector<ByteString> rdns;
    for (size_t i = 0; i < count; ++i) {
        const std::string value = i + 1 == count ? last : "Unit " + std::to_string(i);
        rdns.push_back(tlv(0x31, {tlv(0x30, {derOid("2.5.4.11"), tlv(0x0C, {ByteString(value)})})}));
    }
    if (reversed) std::reverse(rdns.begin(), rdns.end());
    ByteString contents;
    for (const ByteString& rdn : rdns) contents += rdn;
    return tlv(0x30, {contents});
}

/// A SignedData of `signerCount` equal SignerInfos (issuerAndSerialNumber) and `count` certificates with the sid's
/// serial, whose issuers are the sid's 100 RDNs reordered with one changed. No certificate is the signer's.
void signers(Table& table, size_t signerCount, size_t count) {
    constexpr size_t kRdns = 100;
    const ByteString serial = derInteger(0x2001);
    const ByteString& alice = TestPki::alice().certificate;
    const ByteString certificate = derReplace(derReplace(alice, {0, 3}, nameOf(kRdns, true, "Other")), {0, 1}, serial);
    const ByteString algorithm = tlv(0x30, {derOid("2.16.840.1.101.3.4.2.1")});
    const ByteString signer =
        tlv(0x30, {derInteger(1), tlv(0x30, {nameOf(kRdns, false, "Last"), serial}), algorithm,
                   tlv(0x30, {derOid("1.2.840.113549.1.1.11"), hex("0500")}), tlv(0x04, {hex("00")})});
    ByteString certificates;
    ByteString signerInfos;
    for (size_t i = 0; i < count; ++i) certificates += certificate;
    for (size_t i = 0; i < signerCount; ++i) signerInfos += signer;
    const ByteString signedData =
        tlv(0x30, {derInteger(1), tlv(0x31, {algorithm}),
                   tlv(0x30, {derOid("1.2.840.113549.1.7.1"), tlv(0xA0, {tlv(0x04, {ByteString("content")})})}),
                   tlv(0xA0, {certificates}), tlv(0x31, {signerInfos})});
    const ByteString message = tlv(0x30, {derOid("1.2.840.113549.1.7.2"), tlv(0xA0, {signedData})});

    const Handle handle;
    table.time({.work = "LARK_CMS_ProcessSignedData, " + thousands(signerCount) + " SignerInfos x " + thousands(count) +
                        " certificates of 100 RDNs",
                .ours =
                    [&] {
                        Out content;
                        int found = 0;
                        require(LARK_CMS_ProcessSignedData(handle, 0, In(message), content, &found) != LARK_OK);
                    },
                .limitSeconds = 0.5,
                .runs = 5});
}

/// A SignedData of `signerCount` equal SignerInfos that name TestPki's Alice by her subjectKeyIdentifier, and `count`
/// certificates: Alice's last, after others without that extension, whose identifiers are the SHA-1 of their keys of
/// `keySize` octets. Each signer is found, and its signature fails.
void keyIdentifiers(Table& table, size_t signerCount, size_t count, size_t keySize) {
    const ByteString& alice = TestPki::alice().certificate;
    ByteString certificate =
        derReplace(alice, {0, 6, 1}, tlv(0x03, {hex("00"), ByteString(std::string(keySize, 'k'))}));
    certificate = derReplace(certificate, {0, 7}, {});
    const ByteString algorithm = tlv(0x30, {derOid("2.16.840.1.101.3.4.2.1")});
    ByteString keyIdentifier;
    for (const ByteString& extension : derChildren(derAt(alice, {0, 7, 0}))) {
        if (derAt(extension, {0}) == derOid("2.5.29.14"))
            keyIdentifier = derContents(derContents(derAt(extension, {1})));
    }
    require(!keyIdentifier.empty());
    const ByteString signer =
        tlv(0x30, {derInteger(3), tlv(0x80, {keyIdentifier}), algorithm,
                   tlv(0x30, {derOid("1.2.840.113549.1.1.11"), hex("0500")}), tlv(0x04, {hex("00")})});
    ByteString certificates;
    ByteString signerInfos;
    for (size_t i = 0; i < count; ++i) certificates += i + 1 == count ? alice : certificate;
    for (size_t i = 0; i < signerCount; ++i) signerInfos += signer;
    const ByteString signedData =
        tlv(0x30, {derInteger(3), tlv(0x31, {algorithm}),
                   tlv(0x30, {derOid("1.2.840.113549.1.7.1"), tlv(0xA0, {tlv(0x04, {ByteString("content")})})}),
                   tlv(0xA0, {certificates}), tlv(0x31, {signerInfos})});
    const ByteString message = tlv(0x30, {derOid("1.2.840.113549.1.7.2"), tlv(0xA0, {signedData})});

    const Handle handle;
    table.time({.work = "LARK_CMS_ProcessSignedData, " + thousands(signerCount) + " SignerInfos by key identifier x " +
                        thousands(count) + " certificates of " + thousands(keySize) + "-octet keys",
                .ours =
                    [&] {
                        Out content;
                        int found = 0;
                        require(LARK_CMS_ProcessSignedData(handle, 0, In(message), content, &found) != LARK_OK);
                    },
                .limitSeconds = 0.5,
                .runs = 3});
}

/// A SignedData of `count` equal SignerInfos that all name one certificate, TestPki's Alice's with a key of
/// `keySize` octets that is no RSA key. Each signer is found, and its signature fails.
void signersOfOneLargeKey(Table& table, size_t count, size_t keySize) {
    const ByteString& alice = TestPki::alice().certificate;
    const ByteString certificate =
        derReplace(alice, {0, 6, 1}, tlv(0x03, {hex("00"), ByteString(std::string(keySize, 'k'))}));
    const ByteString algorithm = tlv(0x30, {derOid("2.16.840.1.101.3.4.2.1")});
    const ByteString signer =
        tlv(0x30, {derInteger(1), tlv(0x30, {derAt(alice, {0, 3}), derAt(alice, {0, 1})}), algorithm,
                   tlv(0x30, {derOid("1.2.840.113549.1.1.11"), hex("0500")}), tlv(0x04, {hex("00")})});
    ByteString signerInfos;
    for (size_t i = 0; i < count; ++i) signerInfos += signer;
    const ByteString signedData =
        tlv(0x30, {derInteger(1), tlv(0x31, {algorithm}),
                   tlv(0x30, {derOid("1.2.840.113549.1.7.1"), tlv(0xA0, {tlv(0x04, {ByteString("content")})})}),
                   tlv(0xA0, {certificate}), tlv(0x31, {signerInfos})});
    const ByteString message = tlv(0x30, {derOid("1.2.840.113549.1.7.2"), tlv(0xA0, {signedData})});

    const Handle handle;
    table.time({.work = "LARK_CMS_ProcessSignedData, " + thousands(count) + " SignerInfos x one certificate of a " +
                        thousands(keySize) + "-octet key",
                .ours =
                    [&] {
                        Out content;
                        int found = 0;
                        require(LARK_CMS_ProcessSignedData(handle, 0, In(message), content, &found) ==
                                LARK_ERR_BAD_SIGNATURE);
                    },
                .limitSeconds = 0.5,
                .runs = 3});
}

/// Alice's SignedAndEnvelopedData of `content` to Bob, in its ContentInfo, with its SignerInfo repeated `count` times
/// and, where given, these certificates in place of hers.
ByteString sealedByAlice(ByteView content, size_t count, const std::optional<ByteString>& certificates = {}) {
    const Handle handle;
    Out made;
    require(LARK_CMS_MakeSignedAndEnvData(handle, LARK_CMS_PKCS7 | LARK_CMS_CONTENT_INFO,
                                          In(TestPki::alice().certificate), In(TestPki::alice().key),
                                          In(TestPki::bob().certificate), In(content), LARK_CIPHER_SEED,
                                          made) == LARK_OK);
    const ByteString bare = derContents(derAt(made.copy(), {1}));
    const ByteString signer = derAt(bare, {5, 0});
    ByteString signerInfos;
    for (size_t i = 0; i < count; ++i) signerInfos += signer;
    ByteString message = derReplace(bare, {5}, tlv(0x31, {signerInfos}));
    if (certificates) message = derReplace(message, {4}, tlv(0xA0, {*certificates}));
    return tlv(0x30, {derOid("1.2.840.113549.1.7.4"), tlv(0xA0, {message})});
}

/// Times Bob's opening of `message`, which is to give `status`.
void timeOpening(Table& table, const std::string& work, const ByteString& message, int status) {
    const Identity& bob = TestPki::bob();
    const Handle handle;
    table.time({.work = "LARK_CMS_ProcessSignedAndEnvData, " + work,
                .ours =
                    [&] {
                        Out content;
                        Out cert;
                        require(LARK_CMS_ProcessSignedAndEnvData(handle, LARK_CMS_PKCS7, In(bob.certificate),
                                                                 In(bob.key), In(message), content, cert) == status);
                    },
                .limitSeconds = 1,
                .runs = 3});
}

/// A SignedAndEnvelopedData to Bob of `signerCount` copies of Alice's SignerInfo and, ahead of her certificate,
/// `count` certificates of her serial and key whose issuers are hers with the last letter changed. Each signer is found
/// and verifies.
void sealedSigners(Table& table, size_t signerCount, size_t count) {
    const ByteString& alice = TestPki::alice().certificate;
    ByteString issuer = derAt(alice, {0, 3});
    issuer[issuer.size() - 1] ^= 1;
    const ByteString decoy = derReplace(alice, {0, 3}, issuer);
    ByteString certificates;
    for (size_t i = 0; i < count; ++i) certificates += decoy;
    certificates += alice;
    timeOpening(table,
                thousands(signerCount) + " SignerInfos x " + thousands(count) + " certificates of the signer's serial",
                sealedByAlice("content", signerCount, certificates), LARK_OK);
}

/// A SignedData of `count` copies of Dave's SignerInfo, and his KCDSA certificate with a generator of `size` octets in
/// its domain parameters, whose prime stays of a supported size. The key is refused once, at the first signer.
void signersOfOneLargeKcdsaDomain(Table& table, size_t count, size_t size) {
    const Identity& dave = TestPki::kcdsa2048();
    const Handle handle;
    Out made;
    require(LARK_CMS_MakeSignedData(handle, LARK_CMS_CONTENT_INFO, In(dave.certificate), In(dave.key), In("content"),
                                    nullptr, made) == LARK_OK);
    const ByteString signedData = derContents(derAt(made.copy(), {1}));
    const ByteString certificate =
        derReplace(dave.certificate, {0, 6, 0, 1, 2}, tlv(0x02, {ByteString(std::string(size, 'g'))}));
    const ByteString signer = derAt(signedData, {4, 0});
    ByteString signerInfos;
    for (size_t i = 0; i < count; ++i) signerInfos += signer;
    const ByteString carried =
        derReplace(derReplace(signedData, {4}, tlv(0x31, {signerInfos})), {3}, tlv(0xA0, {certificate}));
    const ByteString message = tlv(0x30, {derOid("1.2.840.113549.1.7.2"), tlv(0xA0, {carried})});

    table.time({.work = "LARK_CMS_ProcessSignedData, " + thousands(count) +
                        " SignerInfos x one KCDSA certificate of a " + thousands(size) + "-octet generator, refused",
                .ours =
                    [&] {
                        Out content;
                        int found = 0;
                        require(LARK_CMS_ProcessSignedData(handle, 0, In(message), content, &found) ==
                                LARK_ERR_UNSUPPORTED_KEY_ALGORITHM);
                    },
                .limitSeconds = 0.5,
                .runs = 3});
}

/// A SignedAndEnvelopedData to Bob of `count` copies of Alice's SignerInfo, and her certificate with `padding` octets
/// after the RSAPublicKey in its subjectPublicKey. The key holds more than itself, and the first signer fails.
void sealedSignersOfOneLargeKey(Table& table, size_t count, size_t padding) {
    const ByteString& alice = TestPki::alice().certificate;
    const ByteString key = derContents(derAt(alice, {0, 6, 1}));
    const ByteString certificate =
        derReplace(alice, {0, 6, 1}, tlv(0x03, {key, ByteString(std::string(padding, 'k'))}));
    timeOpening(table,
                thousands(count) + " SignerInfos x one certificate of a key padded by " + thousands(padding) +
                    " octets, refused",
                sealedByAlice("content", count, certificate), LARK_ERR_BAD_SIGNED_ENVELOPED);
}

/// A SignedAndEnvelopedData to Bob of `count` copies of Alice's SignerInfo over `size` octets of content. Each signer
/// hashes the whole content, so the signers may hash only sixteen times the message and 16 MiB besides: the message is
/// refused once that is spent.
void sealedSignersOverContent(Table& table, size_t count, size_t size) {
    timeOpening(table,
                thousands(count) + " SignerInfos over " + std::to_string(size / kMiB) + " MiB of content, refused",
                sealedByAlice(ByteString::zeros(size), count), LARK_ERR_BAD_SIGNED_ENVELOPED);
}

// A message holds at most 256 SignerInfos: the signers double with the certificates, keys and contents up to that.
const Suite kSuite("Names", [](Table& table) {
    directoryNames(table, 500, 100);
    directoryNames(table, 1000, 100);
    keyIdentifiers(table, 128, 500, 4000);
    keyIdentifiers(table, 256, 1000, 4000);
    constraints(table, 5000);
    constraints(table, 10000);
    constraintsOfOneLargeName(table, 20000, 0x82);
    constraintsOfOneLargeName(table, 40000, 0x82);
    constraintsOfOneLargeName(table, 20000, 0x81);
    constraintsOfOneLargeName(table, 40000, 0x81);
    signers(table, 128, 500);
    signers(table, 256, 1000);
    signersOfOneLargeKey(table, 128, 128000);
    signersOfOneLargeKey(table, 256, 256000);
    signersOfOneLargeKcdsaDomain(table, 128, 128000);
    signersOfOneLargeKcdsaDomain(table, 256, 256000);
    sealedSigners(table, 128, 4000);
    sealedSigners(table, 256, 8000);
    sealedSignersOfOneLargeKey(table, 128, 128000);
    sealedSignersOfOneLargeKey(table, 256, 256000);
    sealedSignersOverContent(table, 128, kMiB);
    sealedSignersOverContent(table, 256, 2 * kMiB);
});

}  // namespace
}  // namespace Halyard::bench
