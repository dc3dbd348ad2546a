// What the log keeps out, at every level: the content of an envelope and its digests, and every byte that is not known
// to be public, private keys in any wrapping among them.

#include <gmock/gmock.h>

#include <functional>
#include <initializer_list>
#include <regex>
#include <string>
#include <utility>

#include "CryptoCore/hash/Hash.h"
#include "Util/Base64.h"
#include "Util/Format.h"
#include "Util/Pem.h"
#include "support/Api.h"
#include "support/Bytes.h"
#include "support/CaPubs.h"
#include "support/Der.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

constexpr const char* kLevels[] = {"DEBUG", "INFO", "ERROR"};

ByteString digestOf(HashType type, ByteView bytes) {
    return ByteString(Hash(type).update(bytes).finish().view());
}

/// What may not show: the bytes themselves, and a stretch of their Base64 as PEM lines would carry it.
void expectKeptOut(const Handle& handle, ByteView secret, const std::string& what) {
    EXPECT_FALSE(handle.logShows(secret.first(std::min<size_t>(secret.size(), 24)))) << what;
    EXPECT_FALSE(handle.logShows(secret.last(std::min<size_t>(secret.size(), 24)))) << what;
    const std::string base64(base64Encode(secret).text());
    EXPECT_EQ(handle.log().find(base64.substr(base64.size() / 2, 32)), std::string::npos) << what << ": Base64";
}

TEST(LogSecrets, SignedAndEnvelopedDataShowsNeitherContentNorDigestNorKey) {
    const ByteString content("PIN=482913");
    const Identity& bob = TestPki::bob();
    for (const char* level : kLevels) {
        for (const unsigned form : {0U, unsigned{LARK_CMS_PKCS7}}) {
            const std::string row = std::string(level) + (form ? " PKCS#7" : " CMS");
            const Handle handle(level);
            Out message;
            Out opened;
            Out signer;
            ASSERT_EQ(LARK_CMS_MakeSignedAndEnvData(handle, form, In(bob.certificate), In(bob.key), In(bob.certificate),
                                                    In(content), LARK_CIPHER_SEED, message),
                      LARK_OK)
                << row << handle.error();
            ASSERT_EQ(LARK_CMS_ProcessSignedAndEnvData(handle, form, In(bob.certificate), In(bob.key), message, opened,
                                                       signer),
                      LARK_OK)
                << row << handle.error();
            ASSERT_EQ(opened, content);
            EXPECT_FALSE(handle.logShows(content)) << row;
            for (const HashType hash : {HashType::Sha1, HashType::Sha256}) {
                EXPECT_FALSE(handle.logShows(digestOf(hash, content))) << row << " digest";
            }
            expectKeptOut(handle, bob.key, row + " key");
            if (std::string(level) == "DEBUG") {
                EXPECT_THAT(handle.log(), testing::HasSubstr("SignedAndEnvData")) << row << ": the log is on";
            }
        }
    }
}

TEST(LogSecrets, APrivateKeyStaysOutOfTheLogWhateverItsPemForm) {
    const ByteString& pkcs8 = TestPki::bob().key;
    const ByteString rsaPrivateKey = derContents(derAt(pkcs8, {2}));
    const Handle writer;
    const std::string file = writer.workDir.path("encrypted.key");
    ASSERT_EQ(LARK_MEDIA_DISK_WritePriKey(writer, LARK_CIPHER_SEED, file.c_str(), "password", In(pkcs8)), LARK_OK);
    const ByteString encrypted = readFile(file);
    // BER, which the key readers take too, and a key cut short, which still holds most of its secret.
    const ByteString indefinite = ByteString::concat({hex("3080"), derContents(pkcs8), hex("0000")});
    const ByteString encryptedIndefinite =
        ByteString::concat({hex("3080"), hex("3080"), derContents(derAt(encrypted, {0})), hex("0000"),
                            derAt(encrypted, {1}), hex("0000")});
    const ByteString cut(pkcs8.view().first(pkcs8.size() * 3 / 4));
    const struct {
        const char* key;
        ByteView der;
    } keys[] = {{"PKCS#8", pkcs8},
                {"RSAPrivateKey", rsaPrivateKey},
                {"EncryptedPrivateKeyInfo", encrypted},
                {"PKCS#8 of indefinite length", indefinite},
                {"EncryptedPrivateKeyInfo of indefinite lengths", encryptedIndefinite},
                {"PKCS#8 cut short", cut}};
    const char* labels[] = {"PRIVATE KEY",           "private key", "PKCS8", "RSA PRIVATE KEY",
                            "ENCRYPTED PRIVATE KEY", "CERTIFICATE", nullptr};
    for (const char* level : kLevels) {
        for (const auto& key : keys) {
            std::string lines;
            const std::string base64(base64Encode(key.der).text());
            for (size_t at = 0; at < base64.size(); at += 64) lines += base64.substr(at, 64) + "\n";
            for (const char* label : labels) {
                const std::string row = std::string(level) + ' ' + key.key + " as " + (label ? label : "bare lines");
                const std::string pem =
                    label ? std::string("-----BEGIN ") + label + "-----\n" + lines + "-----END " + label + "-----\n"
                          : lines;
                const Handle handle(level);
                Out der;
                ASSERT_EQ(LARK_PEM_Decode(handle, In(pem), der), LARK_OK) << row;
                EXPECT_EQ(der, key.der) << row;
                Out encoded;
                ASSERT_EQ(LARK_PEM_Encode(handle, LARK_PEM_BARE, der, encoded), LARK_OK) << row;
                ASSERT_EQ(LARK_BASE64_Encode(handle, der, encoded), LARK_OK) << row;
                ASSERT_EQ(LARK_BASE64_Decode(handle, encoded, der), LARK_OK) << row;
                expectKeptOut(handle, key.der, row);
                if (std::string(level) == "DEBUG") {
                    EXPECT_THAT(handle.log(), testing::HasSubstr("[LARK_PEM_Decode]")) << row << ": the log is on";
                }
            }
        }
    }
    // A certificate is still shown.
    const Handle handle("DEBUG");
    Out der;
    const std::string certificate(base64Encode(TestPki::bob().certificate).text());
    ASSERT_EQ(LARK_PEM_Decode(handle,
                              In("-----BEGIN CERTIFICATE-----\n" + certificate.substr(0, 64) + "\n" +
                                 certificate.substr(64) + "\n-----END CERTIFICATE-----\n"),
                              der),
              LARK_OK);
    EXPECT_TRUE(handle.logShows(TestPki::bob().certificate.view().last(24)));
}

/// A P-256 key that OpenSSL made (genpkey -outform DER): an ECPrivateKey (RFC 5915), and its private value.
const ByteString& ecKey() {
    static const ByteString key =
        hex("30770201010420a8658fe3cb609526cb466f2c35d8e4086c16d2ef3844cb0d22778d2da6e6066aa00a06082a8648ce3d030107a144"
            "03420004a42b4e6a511c8d86cb8239bd7f2691f49686b35aa43cbd63e59ea92d98241d953081db8f1792bfa6643e146339e6454c48"
            "2b242baed95200b084d0422727cf65");
    return key;
}

std::string pemOf(const std::string& label, ByteView der) {
    const std::string base64(base64Encode(der).text());
    std::string text = "-----BEGIN " + label + "-----\n";
    for (size_t at = 0; at < base64.size(); at += 64) text += base64.substr(at, 64) + "\n";
    return text + "-----END " + label + "-----\n";
}

/// No stretch of the secret in the log: its octets raw or in hexadecimal, nor its Base64 at any of the three offsets
/// a wrapping can put it at.
void expectNoStretchOf(const Handle& handle, ByteView secret, const std::string& what) {
    expectKeptOut(handle, secret, what);
    const std::string log = handle.log();
    for (size_t shift = 0; shift < 3; ++shift) {
        const std::string base64(base64Encode(secret.from(shift)).text());
        EXPECT_EQ(log.find(base64.substr(4, 16)), std::string::npos) << what << ": Base64 from " << shift;
    }
}

// Bytes are shown only when they decode whole as a certificate or CRL: a key is recognised in no form, so no wrapping
// of one, however deep or new, reaches the log. Every encoding export, both ways, keeps its output right.
TEST(LogSecrets, KeyMaterialInAnyWrappingStaysOutOfTheLog) {
    const ByteString& pkcs8 = TestPki::bob().key;
    const ByteString rsaPrivateKey = derContents(derAt(pkcs8, {2}));
    const ByteString& kcdsa = TestPki::kcdsa2048().key;
    const ByteString ecPrivate = derContents(derAt(ecKey(), {1}));
    const Handle writer;
    const std::string file = writer.workDir.path("encrypted.key");
    ASSERT_EQ(LARK_MEDIA_DISK_WritePriKey(writer, LARK_CIPHER_SEED, file.c_str(), "password", In(pkcs8)), LARK_OK);
    const ByteString encrypted = readFile(file);
    // keyBag (RFC 7292, 4.2.1), SafeContents, and a PFX whose authSafe is data with no MAC (RFC 7292, 4 and 5.1).
    const ByteString keyBag = tlv(0x30, {derOid("1.2.840.113549.1.12.10.1.1"), tlv(0xA0, {pkcs8})});
    const ByteString certBag =
        tlv(0x30, {derOid("1.2.840.113549.1.12.10.1.3"),
                   tlv(0xA0, {tlv(0x30, {derOid("1.2.840.113549.1.9.22.1"),
                                         tlv(0xA0, {tlv(0x04, {TestPki::bob().certificate})})})})});
    const ByteString safeContents = tlv(0x30, {keyBag, certBag});
    const auto data = [](ByteView content) {
        return tlv(0x30, {derOid("1.2.840.113549.1.7.1"), tlv(0xA0, {tlv(0x04, {content})})});
    };
    const ByteString pfx = tlv(0x30, {derInteger(3), data(tlv(0x30, {data(safeContents)}))});
    const ByteString pemText(pemOf("PRIVATE KEY", pkcs8));
    const ByteString certificateThenKey = ByteString::concat({TestPki::bob().certificate, pkcs8});
    const struct {
        const char* wrapping;
        ByteString bytes;
        ByteView secret;  // the octets that may not show
    } rows[] = {
        {"PKCS#8", pkcs8, pkcs8},
        {"PEM text", pemText, pkcs8},
        {"Base64 of PEM text", base64Encode(pemText), pkcs8},
        {"keyBag", keyBag, pkcs8},
        {"SafeContents", safeContents, pkcs8},
        {"PFX without encryption or MAC", pfx, pkcs8},
        {"RSAPrivateKey in an OCTET STRING", tlv(0x04, {rsaPrivateKey}), rsaPrivateKey},
        {"Base64 of Base64", base64Encode(base64Encode(pkcs8)), pkcs8},
        {"EncryptedPrivateKeyInfo", encrypted, encrypted},
        {"KCDSA key", kcdsa, kcdsa},
        {"KCDSA key in PEM text", ByteString(pemOf("KCDSA PRIVATE KEY", kcdsa)), kcdsa},
        {"EC key", ecKey(), ecPrivate},
        {"EC key in an OCTET STRING", tlv(0x04, {ecKey()}), ecPrivate},
        {"a certificate with a key after it", certificateThenKey, pkcs8},
    };
    for (const char* level : {"INFO", "DEBUG"}) {
        for (const auto& row : rows) {
            const std::string name = std::string(level) + ' ' + row.wrapping;
            const Handle handle(level);
            Out out;
            // Each export with the wrapping as its input, and the decoders with each encoding of it.
            ASSERT_EQ(LARK_BASE64_Encode(handle, In(row.bytes), out), LARK_OK) << name;
            const ByteString base64 = out.copy();
            EXPECT_EQ(base64, base64Encode(row.bytes)) << name;
            ASSERT_EQ(LARK_BASE64_Decode(handle, In(base64), out), LARK_OK) << name;
            EXPECT_EQ(out, row.bytes) << name;
            for (const int kind : {LARK_PEM_BARE, LARK_PEM_CERTIFICATE, LARK_PEM_CRL, LARK_PEM_PKCS7}) {
                ASSERT_EQ(LARK_PEM_Encode(handle, kind, In(row.bytes), out), LARK_OK) << name << kind;
                const ByteString pem = out.copy();
                ASSERT_EQ(LARK_PEM_Decode(handle, In(pem), out), LARK_OK) << name << kind;
                EXPECT_EQ(out, row.bytes) << name << kind;
            }
            ByteString inner;
            if (base64Decode(row.bytes, inner) == 0) {
                ASSERT_EQ(LARK_BASE64_Decode(handle, In(row.bytes), out), LARK_OK) << name;
                EXPECT_EQ(out, inner) << name;
            }
            if (row.bytes.text().starts_with("-----BEGIN") && pemDecodeAny(row.bytes, inner) == 0) {
                ASSERT_EQ(LARK_PEM_Decode(handle, In(row.bytes), out), LARK_OK) << name;
                EXPECT_EQ(out, inner) << name;
            }
            expectNoStretchOf(handle, row.secret, name);
            EXPECT_FALSE(std::regex_search(handle.log(), std::regex("\n    [0-9A-F]"))) << name << ": no dump at all";
            EXPECT_THAT(handle.log(), testing::HasSubstr(formatText("(IN) Data (%zu)\n", row.bytes.size()))) << name;
        }
    }
}

TEST(LogSecrets, APemTextLogsItsLabelAndLength) {
    const Handle handle("INFO");
    Out der;
    const std::string pem = pemOf("PRIVATE KEY", TestPki::bob().key);
    ASSERT_EQ(LARK_PEM_Decode(handle, In(pem), der), LARK_OK);
    EXPECT_EQ(der, TestPki::bob().key);
    const std::string log = handle.log();
    EXPECT_THAT(log, testing::HasSubstr(formatText("(IN) PemData (%zu)\n", pem.size())));
    EXPECT_THAT(log, testing::HasSubstr("(IN) PemData Label = PRIVATE KEY\n"));
    EXPECT_THAT(log, testing::HasSubstr(formatText("(OUT) Data (%zu)\n", TestPki::bob().key.size())));

    // A first line that runs on into the Base64 has no label: the text does not decode, and shows its length alone.
    const std::string ecPem = pemOf("EC PRIVATE KEY", ecKey());
    const auto afterFirstLine = [](const std::string& text) { return text.substr(text.find('\n') + 1); };
    for (const std::string& broken :
         {"-----BEGIN " + afterFirstLine(pem), "-----BEGIN EC PRIVATE KEY " + afterFirstLine(ecPem)}) {
        const Handle other("INFO");
        EXPECT_EQ(LARK_PEM_Decode(other, In(broken), der), LARK_ERR_PEM_DECODE);
        EXPECT_EQ(other.log().find("Label"), std::string::npos);
        EXPECT_THAT(other.log(), testing::HasSubstr(formatText("(IN) PemData (%zu)\n", broken.size())));
    }
}

// Certificates and CRLs are public, and still shown whole through each export that takes or gives their DER; their
// Base64 and PEM texts are logged by length and label.
TEST(LogSecrets, CertificatesAndCrlsAreStillShown) {
    const struct {
        const char* what;
        ByteView der;
        int kind;
    } rows[] = {{"certificate", TestPki::bob().certificate, LARK_PEM_CERTIFICATE},
                {"KCDSA certificate", TestPki::kcdsa2048().certificate, LARK_PEM_CERTIFICATE},
                {"CRL", TestPki::caCrl(), LARK_PEM_CRL}};
    for (const auto& row : rows) {
        for (const auto& [exportName, run] :
             std::initializer_list<std::pair<const char*, std::function<int(const Handle&, Out&)>>>{
                 {"LARK_BASE64_Encode",
                  [&](const Handle&h, Out&out) { return LARK_BASE64_Encode(h, In(row.der), out); }},
                 {"LARK_BASE64_Decode",
                  [&](const Handle&h, Out&out) { return LARK_BASE64_Decode(h, In(base64Encode(row.der)), out); }},
                 {"LARK_PEM_Encode",
                  [&](const Handle&h, Out&out) { return LARK_PEM_Encode(h, row.kind, In(row.der), out); }},
                 {"LARK_PEM_Decode", [&](const Handle&h, Out&out) {
                      return LARK_PEM_Decode(
                          h, In(pemEncode(static_cast<PemKind>(row.kind == LARK_PEM_CRL ? 6 : 1), row.der)), out);
                  }}}) {
            const Handle handle("INFO");
            Out out;
            ASSERT_EQ(run(handle, out), LARK_OK) << row.what << ' ' << exportName;
            EXPECT_TRUE(handle.logShows(row.der)) << row.what << ' ' << exportName;
        }
    }
}

// A list of certificates is as public as its certificates, and only while every element is one.
TEST(LogSecrets, AListIsShownOnlyWhenEachElementIsACertificate) {
    const ByteString caPubs = testCaPubs();
    const ByteString withKey = tlv(0x30, {TestPki::root().certificate, TestPki::ca().certificate, TestPki::bob().key});
    const Handle handle("INFO");
    ASSERT_EQ(LARK_CERT_SetCaPubs(handle, In(caPubs)), LARK_OK);
    EXPECT_TRUE(handle.logShows(caPubs));
    EXPECT_NE(LARK_CERT_SetCaPubs(handle, In(withKey)), LARK_OK);
    expectNoStretchOf(handle, TestPki::bob().key, "a key among certificates");
    EXPECT_THAT(handle.log(), testing::HasSubstr(formatText("(IN) CaPubs (%zu)\n", withKey.size())));
}

}  // namespace
}  // namespace Halyard::test
