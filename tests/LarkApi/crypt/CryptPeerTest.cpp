#include <gmock/gmock.h>

#include "LarkApi/crypt/DomainParams.h"
#include "support/Api.h"
#include "support/Der.h"
#include "support/peers/OpenSsl.h"

namespace Halyard::test {
namespace {

std::string hexText(ByteView bytes) {
    return toHex(bytes).c_str();
}

class CryptPeer : public testing::Test {
protected:
    CryptPeer() { openssl.put("message", message); }

    const ByteString message = noise(61);
    const OpenSsl openssl;
    const Handle handle;
    Out out;
};

TEST_F(CryptPeer, EveryCipherAgreesUnderAGeneratedKey) {
    const std::pair<unsigned, std::string> ciphers[] = {
        {LARK_CIPHER_DES, "des"},          {LARK_CIPHER_3DES, "des-ede3"},    {LARK_CIPHER_SEED, "seed"},
        {LARK_CIPHER_ARIA128, "aria-128"}, {LARK_CIPHER_ARIA192, "aria-192"}, {LARK_CIPHER_ARIA256, "aria-256"},
        {LARK_CIPHER_AES128, "aes-128"},   {LARK_CIPHER_AES192, "aes-192"},   {LARK_CIPHER_AES256, "aes-256"},
    };
    for (const auto& [code, name] : ciphers) {
        SCOPED_TRACE(name);
        unsigned held = 0;
        Out key, iv;
        ASSERT_EQ(LARK_CRYPT_GenKeyAndIV(handle, code), LARK_OK);
        ASSERT_EQ(LARK_CRYPT_GetKeyAndIV(handle, &held, key, iv), LARK_OK);
        EXPECT_EQ(held, code);
        const ByteString theirs =
            openssl.bytes("enc -" + name + "-cbc -in message -K " + hexText(key) + " -iv " + hexText(iv));
        ASSERT_EQ(LARK_CRYPT_Encrypt(handle, In(message), out), LARK_OK);
        EXPECT_EQ(out, theirs);

        const Handle receiver;
        ASSERT_EQ(LARK_CRYPT_SetKeyAndIV(receiver, code, key, iv), LARK_OK);
        ASSERT_EQ(LARK_CRYPT_Decrypt(receiver, In(theirs), out), LARK_OK);
        EXPECT_EQ(out, message);
    }
}

TEST_F(CryptPeer, MacsAgree) {
    const ByteString key = hex("00 01 02 03 00 05 06 07 08");
    const std::pair<unsigned, std::string> macs[] = {
        {LARK_MAC_HMAC_SHA1, "SHA1"}, {LARK_MAC_HMAC_MD5, "MD5"}, {LARK_MAC_HMAC_SHA256, "SHA256"}};
    for (const auto& [code, hash] : macs) {
        const ByteString theirs =
            openssl.bytes("mac -binary -in message -digest " + hash + " -macopt hexkey:" + hexText(key) + " HMAC");
        ASSERT_EQ(LARK_CRYPT_GenMAC2(handle, code, In(key), In(message), out), LARK_OK);
        EXPECT_EQ(out, theirs) << hash;
        EXPECT_EQ(LARK_CRYPT_VerifyMAC2(handle, code, In(key), In(message), In(theirs)), LARK_OK) << hash;
    }

    openssl.put("padded", ByteString::concat({message, hex("00 00 00")}));
    const ByteString chain =
        openssl.bytes("enc -des-cbc -nopad -in padded -iv 0000000000000000 -K " + hexText("password"));
    ASSERT_EQ(LARK_CRYPT_GenMAC(handle, LARK_MAC_DES, "password, cut short", In(message), out), LARK_OK);
    EXPECT_EQ(out, chain.view().last(8));
}

TEST_F(CryptPeer, HashesAndPkcs1SignaturesAgree) {
    const std::pair<unsigned, std::string> hashes[] = {
        {LARK_HASH_MD5, "md5"}, {LARK_HASH_SHA1, "sha1"}, {LARK_HASH_SHA256, "sha256"}, {LARK_HASH_SHA512, "sha512"}};
    for (const Identity* signer : {&TestPki::rsa1024(), &TestPki::bob()}) {
        openssl.putIdentity("signer", *signer);
        for (const auto& [code, name] : hashes) {
            SCOPED_TRACE(name);
            const ByteString digest = openssl.bytes("dgst -binary -" + name + " message");
            ASSERT_EQ(LARK_CRYPT_Hash(handle, code, In(message), out), LARK_OK);
            EXPECT_EQ(out, digest);

            const ByteString theirs = openssl.bytes("dgst -sign signer.key -" + name + " message");
            for (const auto& [hash, content] :
                 {std::pair(code, message), std::pair(code | LARK_HASH_PREHASHED, digest)}) {
                ASSERT_EQ(LARK_CRYPT_Sign(handle, nullptr, In(signer->key), hash, In(content), out), LARK_OK);
                EXPECT_EQ(out, theirs);
                EXPECT_EQ(LARK_CRYPT_Verify(handle, In(signer->certificate), hash, In(content), In(theirs)), LARK_OK);
            }
        }
    }
}

TEST_F(CryptPeer, PssSignaturesVerifyBothWays) {
    ASSERT_EQ(LARK_CRYPT_SetRSAVersion(handle, LARK_RSA_SIGN_PSS), LARK_OK);
    for (const Identity* signer : {&TestPki::rsa1024(), &TestPki::bob()}) {
        openssl.putIdentity("signer", *signer);
        for (const auto& [hash, name] : {std::pair(LARK_HASH_SHA1, "sha1"), std::pair(LARK_HASH_SHA256, "sha256")}) {
            const std::string pss = std::string("pkeyutl -inkey signer.key -rawin -in message -digest ") + name +
                                    " -pkeyopt rsa_padding_mode:pss -pkeyopt rsa_pss_saltlen:digest";
            ASSERT_EQ(LARK_CRYPT_Sign(handle, nullptr, In(signer->key), hash, In(message), out), LARK_OK);
            openssl.put("signature", out);
            openssl.run(pss + " -verify -sigfile signature");

            const ByteString theirs = openssl.bytes(pss + " -sign");
            EXPECT_EQ(LARK_CRYPT_Verify(handle, In(signer->publicKey()), hash, In(message), In(theirs)), LARK_OK);
            EXPECT_EQ(LARK_CRYPT_Verify(Handle(), In(signer->publicKey()), hash, In(message), In(theirs)),
                      LARK_ERR_BAD_SIGNATURE);
        }
    }
}

TEST_F(CryptPeer, RsaEncryptionOpensBothWays) {
    const Identity& large = TestPki::bob();
    const Identity& small = TestPki::rsa1024();
    const struct {
        const Identity& holder;
        ByteString publicKey;
        unsigned handleHash;
        const char* encryptsWith;  ///< the hash of OAEP, or null
        const char* decryptsWith;
    } cases[] = {
        {small, small.certificate, LARK_HASH_RESET, nullptr, nullptr},
        {small, small.certificate, LARK_HASH_SHA1, "sha1", "sha1"},
        {large, large.publicKey(), LARK_HASH_RESET, "sha1", "sha1"},
        {large, large.publicKey(), LARK_HASH_SHA256, "sha256", "sha256"},
        {large, large.certificate, LARK_HASH_RESET, "sha256", "sha1"},
    };
    const auto pkeyutl = [](const char* oaepHash) {
        const std::string oaep = " -pkeyopt rsa_padding_mode:oaep -pkeyopt rsa_oaep_md:";
        return "pkeyutl -inkey holder.key" + (oaepHash ? oaep + oaepHash : "");
    };
    for (const auto& row : cases) {
        openssl.putIdentity("holder", row.holder);
        const unsigned scheme = row.encryptsWith ? LARK_RSA_ENCRYPT_OAEP : LARK_RSA_ENCRYPT_PKCS1_V15;
        ASSERT_EQ(LARK_CRYPT_SetRSAVersion(handle, scheme), LARK_OK);
        ASSERT_EQ(LARK_API_SetHashAlgo(handle, row.handleHash), LARK_OK);
        ASSERT_EQ(LARK_CRYPT_AsymEncrypt(handle, LARK_KEY_PUBLIC, In(row.publicKey), In(message), out), LARK_OK);
        openssl.put("ours", out);
        EXPECT_EQ(openssl.bytes(pkeyutl(row.encryptsWith) + " -decrypt -in ours"), message);

        const ByteString theirs = openssl.bytes(pkeyutl(row.decryptsWith) + " -encrypt -in message");
        ASSERT_EQ(LARK_CRYPT_AsymDecrypt(handle, LARK_KEY_PRIVATE, In(row.holder.key), In(theirs), out), LARK_OK);
        EXPECT_EQ(out, message);
    }

    const ByteString block = openssl.bytes(pkeyutl(nullptr) + " -sign -in message");
    ASSERT_EQ(LARK_CRYPT_AsymEncrypt(handle, LARK_KEY_PRIVATE, In(large.key), In(message), out), LARK_OK);
    EXPECT_EQ(out, block);
    ASSERT_EQ(LARK_CRYPT_AsymDecrypt(handle, LARK_KEY_PUBLIC, In(large.certificate), In(block), out), LARK_OK);
    EXPECT_EQ(out, message);
}

TEST_F(CryptPeer, GeneratedRsaPairsAreSound) {
    for (const auto& [code, size] :
         {std::pair(LARK_KEYPAIR_RSA1024, "(1024 bit"), std::pair(LARK_KEYPAIR_RSA2048, "(2048 bit")}) {
        Out privateKey;
        ASSERT_EQ(LARK_CRYPT_GenKeyPair(handle, code, privateKey, out), LARK_OK);
        openssl.put("key", privateKey);
        EXPECT_THAT(openssl.run("pkey -in key -check -noout -text"), testing::HasSubstr(size));
        EXPECT_EQ(privateKey, openssl.bytes("pkcs8 -topk8 -nocrypt -in key -outform DER"));
        EXPECT_EQ(out, openssl.bytes("pkey -in key -pubout -outform DER"));
    }
}

TEST_F(CryptPeer, TheBuiltInDomainsAreSound) {
    for (const int bits : {1024, 2048}) {
        const DomainParams domain = getDomainParams(bits);
        const auto integer = [](ByteView magnitude) { return tlv(0x02, {hex("00"), magnitude}); };
        openssl.put("domain",
                    toPem("DSA PARAMETERS", tlv(0x30, {integer(domain.p), integer(domain.q), integer(domain.g)})));
        EXPECT_THAT(openssl.run("pkeyparam -in domain -check -noout"), testing::HasSubstr("are valid"));
    }
    EXPECT_TRUE(getDomainParams(1536).p.empty());
}

}  // namespace
}  // namespace Halyard::test
