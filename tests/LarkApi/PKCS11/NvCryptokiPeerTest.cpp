/*
 * Runs NvCryptoki against the SoftHSM module and has OpenSSL's command line check the results, so
 * that neither keys, signatures nor ciphertexts are judged by the library alone. SetUp takes a
 * blank token through initialisation and login, and each test then starts from an empty, logged-in
 * token. Data crosses between the two sides as files that `openssl.put` writes and as the octets
 * that its commands give back.
 */
#include <gmock/gmock.h>

#include "LarkApi/PKCS11/NvCryptoki.h"
#include "NvCrypto/AlgorithmCodes.h"
#include "support/peers/OpenSsl.h"
#include "support/peers/SoftHsm.h"

namespace Halyard::test {
namespace {

using testing::HasSubstr;
using testing::Not;

/// A blank token, which the library initialises and logs in to.
class NvCryptokiOnSoftHsm : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(module.load(SoftHsm::kModule));
        token.emplace(module);
        ASSERT_EQ(token->getSlotList(slots, count), LARK_OK);
        ASSERT_EQ(token->initToken(slots[0], SoftHsm::kSoPin, SoftHsm::kPin, {}), LARK_OK);
        ASSERT_EQ(token->closeSession(), LARK_OK);
        // SoftHSM gives a token a new slot number once it is initialised, so the number used above
        // is stale and the list is read again after closing.
        ASSERT_EQ(token->getSlotList(slots, count), LARK_OK);
        ASSERT_EQ(token->openSession(slots[0]), LARK_OK);
        // A refused PIN must leave the session fit for the right one.
        ASSERT_EQ(token->login("wrong"), LARK_ERR_TOKEN_WRONG_PIN);
        ASSERT_EQ(token->login(SoftHsm::kPin), LARK_OK);
    }

    const SoftHsm hsm{SoftHsm::Token::Blank};
    const OpenSsl openssl;
    platform::Module module;
    // Built in SetUp, once the module is loaded. Being declared after `module`, it is also
    // destroyed before it.
    std::optional<NvCryptoki> token;
    u32 slots[LARK_PKCS11_MAX_SLOTS] = {};
    u32 count = 0;
    ByteString out;
};

TEST_F(NvCryptokiOnSoftHsm, AnImportedKeyWorksAsItDidInSoftware) {
    const Identity& bob = TestPki::bob();
    ASSERT_EQ(token->writeCertAndPriKey(bob.certificate, bob.keyWithRandom("the random")), LARK_OK);
    const ByteString id = token->m_bsKeyID;
    const std::string listing = hsm.tool("--list-objects");
    for (const std::string label : {"SIGN_CERT=", "SIGN_PUB_KEY=", "SIGN_PRI_KEY=", "R4VID="})
        EXPECT_THAT(listing, HasSubstr(label + toHex(id).c_str()));
    // The newline straight after the word means that no further access flag is listed.
    EXPECT_THAT(listing, HasSubstr("Access:     sensitive\n"));
    EXPECT_EQ(token->readRandomForVID(id, out), LARK_OK);
    EXPECT_EQ(out, "the random");
    NvCryptoki::CertInfo info;
    EXPECT_EQ(token->getCertInfo(0, info), LARK_OK);
    EXPECT_EQ(info.keyID, id);

    openssl.putIdentity("bob", bob);
    openssl.put("in", "message");
    ASSERT_EQ(token->sign(id, alg::kSha256, "message", out), LARK_OK);
    // RSA signatures with PKCS #1 v1.5 padding are deterministic, so the two sides must agree
    // octet for octet.
    EXPECT_EQ(out, openssl.bytes("dgst -sha256 -sign bob.key in"));
    EXPECT_EQ(token->verify(id, alg::kSha1, "message", openssl.bytes("dgst -sha1 -sign bob.key in")), LARK_OK);
    EXPECT_EQ(token->verify(id, alg::kSha256, "massage", out), LARK_ERR_BAD_SIGNATURE);

    ASSERT_EQ(token->deleteCertAndKeys(id), LARK_OK);
    EXPECT_THAT(hsm.tool("--list-objects"), Not(HasSubstr("label")));
}

TEST_F(NvCryptokiOnSoftHsm, AGeneratedKeyDecryptsForItsPublicKeyInfo) {
    ByteString id;
    ASSERT_EQ(token->generateRSAKeyPair(TokenKeyUsage::KeyManagement, 1024, id), LARK_OK);
    ASSERT_EQ(token->readPublicKeyInfo(id, out), LARK_OK);
    openssl.put("public", out);
    openssl.put("in", "secret");
    openssl.run("rsa -pubin -inform DER -in public -RSAPublicKey_out -outform DER -out bare");
    // The key ID is the SHA-1 of the bare RSAPublicKey, not of the SubjectPublicKeyInfo around it,
    // hence the conversion above.
    EXPECT_EQ(id, openssl.bytes("dgst -sha1 -binary bare"));
    ASSERT_EQ(token->decrypt(id, openssl.bytes("pkeyutl -encrypt -pubin -keyform DER -inkey public -in in"), out),
              LARK_OK);
    EXPECT_EQ(out, "secret");

    ASSERT_EQ(token->writeCertForKeyPair(id, TokenKeyUsage::KeyManagement, TestPki::aliceKm().certificate), LARK_OK);
    EXPECT_THAT(hsm.tool("--list-objects"), HasSubstr(std::string("KM_CERT=") + toHex(id).c_str()));
}

TEST_F(NvCryptokiOnSoftHsm, TripleDesStillWorksAfterAResultThatWasTooLong) {
    const ByteString key = noise(24);
    const NvCryptoki::Cipher cipher{alg::kTripleDes, padding::kPkcs5, key, "8 octets"};
    // Padding makes 2048 octets into 2056. In PKCS #11 an encryption whose output buffer is too
    // small stays active and would block the next C_EncryptInit, so the failed call has to end it.
    EXPECT_EQ(token->encryptSymmetric(cipher, noise(2048), out), LARK_ERR_ENCRYPT);
    ASSERT_EQ(token->encryptSymmetric(cipher, "sixteen octets..", out), LARK_OK);
    openssl.put("in", "sixteen octets..");
    // Both sides pad 16 octets to 24, and the IV "8 octets" is just the eight characters that a
    // DES block needs.
    EXPECT_EQ(out, openssl.bytes(std::string("enc -des3 -in in -K ") + toHex(key).c_str() + " -iv " +
                                 toHex(cipher.iv).c_str()));
}

TEST_F(NvCryptokiOnSoftHsm, DescribesTheTokenAndChangesItsPin) {
    LarkTokenInfo info{};
    ASSERT_EQ(token->getTokenInfo(slots[0], info), LARK_OK);
    // SetUp passed an empty label, so this is the default one, blank-filled to the 32 octets of
    // the PKCS #11 field.
    EXPECT_STREQ(info.label, "NorvaneToken                    ");
    EXPECT_STREQ(info.model, "SoftHSM v2      ");
    ASSERT_EQ(token->changePIN(SoftHsm::kPin, "another"), LARK_OK);
    ASSERT_EQ(token->logout(), LARK_OK);
    EXPECT_EQ(token->login("another"), LARK_OK);
}

}  // namespace
}  // namespace Halyard::test
