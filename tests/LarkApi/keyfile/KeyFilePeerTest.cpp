#include <gmock/gmock.h>

#include "NvProcess/containers/PPKCS8.h"
#include "Util/Deployment.h"
#include "support/Api.h"
#include "support/Der.h"
#include "support/PeakMemory.h"
#include "support/TestPki.h"
#include "support/peers/OpenSsl.h"

namespace Halyard::test {
namespace {

using ::testing::HasSubstr;

std::string hexOf(ByteView bytes) {
    return std::string(toHex(bytes).text());
}

class KeyFilePeer : public ::testing::Test {
protected:
    KeyFilePeer() { openssl.putIdentity("alice", alice); }

    ByteString openedByOpenSsl(ByteView file) {
        openssl.put("file", file);
        openssl.run("pkcs8 -inform DER -in file -passin pass:secret -out opened");
        return openssl.bytes("pkcs8 -topk8 -nocrypt -in opened -outform DER");
    }

    ByteString derive(const std::string& kdf, ByteView salt, int length) {
        return openssl.bytes("kdf -binary -keylen " + std::to_string(length) +
                             " -kdfopt digest:SHA1 -kdfopt pass:secret" +
                             " -kdfopt iter:1024 -kdfopt hexsalt:" + hexOf(salt) + ' ' + kdf);
    }

    ByteString decipher(const std::string& cipher, ByteView key, ByteView iv, ByteView file) {
        openssl.put("ciphertext", derContents(derAt(file, {1})));
        return openssl.bytes("enc -d -" + cipher + " -in ciphertext -K " + hexOf(key) + " -iv " + hexOf(iv));
    }

    ByteString encrypt(Pkcs8Scheme scheme) {
        PPKCS8 writer;
        writer.setAlgorithm(scheme);
        writer.setPassword("secret");
        writer.setPrivateKeyInfo(alice.key);
        ByteString file;
        EXPECT_EQ(writer.getPKCS8Data(file), 0);
        return file;
    }

    const Identity& alice = TestPki::alice();
    const OpenSsl openssl;
    const Handle handle;
};

TEST_F(KeyFilePeer, OpenSslOpensOurs) {
    for (const unsigned cipher :
         {LARK_CIPHER_DES, LARK_CIPHER_3DES, LARK_CIPHER_SEED, LARK_CIPHER_ARIA192, LARK_CIPHER_ARIA256,
          LARK_CIPHER_AES128, LARK_CIPHER_AES192, LARK_CIPHER_AES256 | LARK_PRIKEY_PRF_HMAC_SHA256}) {
        Out file;
        ASSERT_EQ(LARK_PRIKEY_Encrypt(handle, cipher, "secret", In(alice.key), file), LARK_OK);
        EXPECT_EQ(openedByOpenSsl(file), alice.key) << cipher;
    }
}

TEST_F(KeyFilePeer, WeOpenOpenSslsAndItOpensThemAfterAChangeOfPassword) {
    for (const std::string scheme :
         {"-v1 PBE-SHA1-DES", "-v1 PBE-MD5-DES", "-v1 PBE-SHA1-3DES", "-v1 PBE-SHA1-2DES",
          "-v2 des3 -v2prf hmacWithSHA1", "-v2 des-cbc", "-v2 seed-cbc", "-v2 rc2-40-cbc", "-v2 aria-128-cbc",
          "-v2 aria-192-cbc", "-v2 aria-256-cbc", "-v2 aes-256-cbc -iter 1"}) {
        SCOPED_TRACE(scheme);
        const ByteString file = openssl.bytes("pkcs8 -topk8 -in alice.key -outform DER -passout pass:old " + scheme);
        Out key, changed;
        ASSERT_EQ(LARK_PRIKEY_Decrypt(handle, "old", In(file), key), LARK_OK) << handle.error();
        EXPECT_EQ(key, alice.key);
        ASSERT_EQ(LARK_PRIKEY_ChangePasswd(handle, "old", "secret", In(file), changed), LARK_OK);
        if (scheme != "-v2 aria-128-cbc") {  // which we write under an identifier of our own
            EXPECT_EQ(openedByOpenSsl(changed), alice.key);
        }
    }
}

/// 32 MiB of empty elements in one SEQUENCE: the index of its components stays within the size of its content.
TEST_F(KeyFilePeer, ReadingAKeyOfEmptyElementsTakesAtMostTwiceItsSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps freed memory, so the peak says nothing of the library";
#endif
    constexpr size_t kSize = size_t{32} << 20;
    const ByteString file = tlv(0x30, {ByteString::zeros(kSize)});
    Out key;
    const PeakMemory peak;
    EXPECT_EQ(LARK_PRIKEY_Decrypt(handle, "secret", In(file), key), LARK_ERR_BAD_ENCRYPTED_KEY);
    const double times = peak.timesOf(file.size());
    EXPECT_LE(times, 2.0);
    std::printf("peak %.2f times the key\n", times);
}

TEST_F(KeyFilePeer, TheNationalSchemesFromOpenSslsPieces) {
    const ByteString aria = encrypt(Pkcs8Scheme::Aria128);
    const ByteString stream = derive("PBKDF2", derContents(derAt(aria, {0, 1, 0, 1, 0})), 32);
    EXPECT_EQ(derAt(aria, {0, 1, 1}), tlv(0x30, {derOid("1.2.410.100001.1.20"), tlv(0x04, {stream.view().last(16)})}));
    EXPECT_EQ(decipher("aria-128-cbc", stream.view().first(16), stream.view().last(16), aria), alice.key);

    const std::pair<Pkcs8Scheme, const char*> schemes[] = {{Pkcs8Scheme::Sha1Seed, "seed-cbc"},
                                                           {Pkcs8Scheme::Sha1Aria, "aria-128-cbc"},
                                                           {Pkcs8Scheme::Sha1SeedFixedIv, "seed-cbc"}};
    for (const auto& [scheme, cipher] : schemes) {
        const ByteString file = encrypt(scheme);
        const ByteString digest = derive("PBKDF1", derContents(derAt(file, {0, 1, 0})), 20);
        openssl.put("rest", digest.view().last(4));
        const ByteString iv = scheme == Pkcs8Scheme::Sha1SeedFixedIv ? ByteString(deployment::kPkcs8SeedIv)
                                                                     : openssl.bytes("dgst -sha1 -binary rest");
        EXPECT_EQ(decipher(cipher, digest.view().first(16), iv.view().first(16), file), alice.key) << cipher;
    }
}

TEST_F(KeyFilePeer, PfxBothWays) {
    const ByteString caPubs = tlv(0x30, {TestPki::root().certificate, TestPki::ca().certificate});
    const std::string chain =
        toPem("CERTIFICATE", TestPki::root().certificate) + toPem("CERTIFICATE", TestPki::ca().certificate);
    Out ours;
    ASSERT_EQ(LARK_PFX_Export2(handle, "secret", In(alice.certificate), In(alice.key), In(caPubs), ours), LARK_OK);
    openssl.put("ours.p12", ours);
    const std::string contents = openssl.run("pkcs12 -legacy -in ours.p12 -passin pass:secret -noenc");
    EXPECT_THAT(contents, HasSubstr(toPem("PRIVATE KEY", alice.key)));
    for (const Identity& holder : {alice, TestPki::ca(), TestPki::root()}) {
        EXPECT_THAT(contents, HasSubstr(toPem("CERTIFICATE", holder.certificate)));
    }

    openssl.put("chain.pem", chain);
    const std::string make =
        "pkcs12 -export -in alice.pem -inkey alice.key -certfile chain.pem -name Alice -passout pass:secret ";
    for (const char* options :
         {"-legacy", "-legacy -nomaciter -keypbe PBE-SHA1-2DES", "-legacy -nomac -keypbe NONE -certpbe NONE"}) {
        Out cert, key, gotCaPubs;
        ASSERT_EQ(LARK_PFX_Import(handle, "secret", In(openssl.bytes(make + options)), cert, key, gotCaPubs), LARK_OK)
            << handle.error();
        EXPECT_EQ(cert, alice.certificate);
        EXPECT_EQ(key, alice.key);
        EXPECT_EQ(gotCaPubs, caPubs);
    }
    Out cert, key, none;
    EXPECT_EQ(LARK_PFX_Import(handle, "secret", In(openssl.bytes(make)), cert, key, none), LARK_ERR_UNSUPPORTED_CIPHER)
        << "PBES2";
}

}  // namespace
}  // namespace Halyard::test
