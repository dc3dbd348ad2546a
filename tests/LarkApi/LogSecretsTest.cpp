// What the log keeps out, at every level: the content of an envelope and its digests, and private keys, whatever the
// form or the label they come in.

#include <gmock/gmock.h>

#include <string>

#include "CryptoCore/hash/Hash.h"
#include "Util/Base64.h"
#include "support/Api.h"
#include "support/Bytes.h"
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

}  // namespace
}  // namespace Halyard::test
