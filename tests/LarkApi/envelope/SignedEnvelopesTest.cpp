#include <gmock/gmock.h>

#include "Envelopes.h"

namespace Halyard::test {
namespace {

/// The parameter is the form.
class SignedEnvelopes : public Envelopes, public testing::WithParamInterface<unsigned> {
protected:
    int make(const Identity& signer, unsigned option = 0, int cipher = LARK_CIPHER_SEED) {
        return LARK_CMS_SignAndEncData(sender, GetParam() | option, In(signer.certificate), In(signer.key),
                                       In(bob.certificate), In(kSecret), cipher, message);
    }

    int verify(const Identity& holder, ByteView der) {
        return LARK_CMS_VerifyAndDecData(receiver, GetParam(), In(holder.certificate), In(holder.key), In(der), content,
                                         signerCert);
    }

    /// The status for this form.
    static int either(int rfc, int pkcs7) { return GetParam() == LARK_CMS_PKCS7 ? pkcs7 : rfc; }

    const Identity& alice = TestPki::alice();
    Out message;
    Out signerCert;
};

TEST_P(SignedEnvelopes, GiveTheContentTheSignerAndTheSession) {
    for (const unsigned schemes : {LARK_RSA_ENCRYPT_PKCS1_V15, LARK_RSA_ENCRYPT_OAEP | LARK_RSA_SIGN_PSS}) {
        LARK_CRYPT_SetRSAVersion(sender, schemes);
        for (const Identity& signer : {alice, TestPki::kcdsa2048()}) {
            ASSERT_EQ(make(signer, LARK_CMS_DETACHED), LARK_OK) << sender.error();
            ASSERT_EQ(verify(bob, message), LARK_OK) << receiver.error();
            EXPECT_EQ(content, kSecret);
            EXPECT_EQ(signerCert, signer.certificate);
            EXPECT_EQ(sessionOf(receiver), sessionOf(sender));
        }
    }
}

TEST_P(SignedEnvelopes, CarryTheChainOnRequest) {
    const ByteString chain = tlv(0x30, {TestPki::ca().certificate, TestPki::root().certificate});
    ASSERT_EQ(LARK_CERT_SetCaPubs(sender, In(chain)), LARK_OK);
    ASSERT_EQ(make(alice, LARK_CMS_WITH_CA_CERTS), LARK_OK) << sender.error();
    const bool pkcs7 = GetParam() == LARK_CMS_PKCS7;
    if (!pkcs7) open(bob, message);
    EXPECT_EQ(pkcs7 ? derAt(message, {4}) : derAt(content, {3}), tlv(0xA0, {alice.certificate, derContents(chain)}));
    EXPECT_EQ(verify(bob, message), LARK_OK);
}

TEST_P(SignedEnvelopes, UnfitInputsAreRefused) {
    EXPECT_EQ(make({}), LARK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(make(TestPki::aliceKm()), LARK_ERR_NOT_SIGNING_CERT);
    EXPECT_EQ(make(alice, 0, 0x11), LARK_ERR_UNSUPPORTED_CIPHER);
    EXPECT_EQ(make(alice, LARK_CMS_SESSION_KEY), LARK_ERR_NO_SESSION_KEY);
    ASSERT_EQ(make(TestPki::aliceKm(), LARK_CMS_ANY_KEY_USAGE, LARK_CIPHER_AES256), LARK_OK);
    const Session session = sessionOf(sender);
    EXPECT_EQ(make(alice, LARK_CMS_SESSION_KEY), either(LARK_ERR_MAKE_ENVELOPED_DATA, LARK_ERR_MAKE_SIGNED_ENVELOPED));
    ASSERT_EQ(make(alice, LARK_CMS_SESSION_KEY, LARK_CIPHER_AES256), LARK_OK);
    EXPECT_EQ(sessionOf(sender), session);

    EXPECT_EQ(verify(bob, {}), LARK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(verify(alice, message), either(LARK_ERR_NOT_A_RECIPIENT, LARK_ERR_BAD_SIGNED_ENVELOPED));
    // Under another key the block is refused and its decoy goes on: the content fails, or about once in 256 opens to
    // garbage whose signature then fails.
    EXPECT_THAT(verify({bob.certificate, alice.key}, message),
                testing::AnyOf(either(LARK_ERR_DECRYPT, LARK_ERR_BAD_SIGNED_ENVELOPED),
                               either(LARK_ERR_BAD_SIGNED_DATA, LARK_ERR_BAD_SIGNED_ENVELOPED)));
    EXPECT_EQ(verify(bob, envelope(bob.certificate)), either(LARK_ERR_BAD_SIGNED_DATA, LARK_ERR_BAD_SIGNED_ENVELOPED));
}

// The IV of the content is one block (RFC 4010, 3): one of another length fails as a wrong key does, and nothing
// comes out.
TEST_P(SignedEnvelopes, AnIvOfAnotherLengthFailsAsAWrongKeyDoes) {
    ASSERT_EQ(make(alice), LARK_OK);
    // The IV is the parameter of the algorithm of the EncryptedContentInfo.
    const size_t info = GetParam() == LARK_CMS_PKCS7 ? 3 : 2;
    const ByteString iv = derContents(derAt(message, {info, 1, 1}));
    ASSERT_EQ(iv.size(), 16U);
    for (const size_t size : {0, 8, 15, 17, 32, 33, 64}) {
        const ByteString longer = ByteString::concat({iv, ByteString::zeros(64)});
        const ByteString badIv = derReplace(message, {info, 1, 1}, tlv(0x04, {longer.view().first(size)}));
        EXPECT_EQ(verify(bob, badIv), either(LARK_ERR_DECRYPT, LARK_ERR_BAD_SIGNED_ENVELOPED)) << size;
        EXPECT_TRUE(content.empty()) << size;
    }
    EXPECT_EQ(verify(bob, message), LARK_OK) << receiver.error();
}

TEST_P(SignedEnvelopes, NothingComesOfAForgedOrUnsignedMessage) {
    // The maker signs under no key but the certificate's, so the forgery is made by hand: a changed first octet of
    // the signature (in PKCS#7 it is encrypted, and the padding of its last block stays good).
    EXPECT_EQ(make({alice.certificate, bob.key}), LARK_ERR_KEY_PAIR_MISMATCH);
    ASSERT_EQ(make(alice), LARK_OK);
    // The signature is the last field of the one SignerInfo, whose SET is the last field of the message.
    const auto withChangedSignature = [](ByteView der) {
        const size_t infos = derChildren(der).size() - 1;
        const size_t signature = derChildren(derAt(der, {infos, 0})).size() - 1;
        ByteString value = derContents(derAt(der, {infos, 0, signature}));
        value[0] ^= 0x01;
        return derReplace(der, {infos, 0, signature}, tlv(0x04, {value}));
    };
    ByteString forged;
    if (GetParam() == LARK_CMS_PKCS7) {
        forged = withChangedSignature(message);
    } else {
        ASSERT_EQ(open(bob, message), LARK_OK);
        forged = envelope(bob.certificate, 0, LARK_CIPHER_SEED, withChangedSignature(content));
        LARK_BINSTR_Delete(content);
    }
    EXPECT_EQ(verify(bob, forged), either(LARK_ERR_BAD_SIGNED_DATA, LARK_ERR_BAD_SIGNED_ENVELOPED));
    ASSERT_EQ(make(alice, LARK_CMS_NO_SIGNER), LARK_OK);
    const ByteString withoutSigner =
        GetParam() == LARK_CMS_PKCS7 ? derReplace(message, {5}, tlv(0x31)) : message.copy();
    EXPECT_EQ(verify(bob, withoutSigner), LARK_ERR_NO_SIGNER_CERT);
    EXPECT_TRUE(content.empty());
}

TEST_P(SignedEnvelopes, TheContentStaysOutOfTheLog) {
    const Handle handle("DEBUG");
    In cert(bob.certificate), key(bob.key);
    ASSERT_EQ(LARK_CMS_SignAndEncData(handle, GetParam(), cert, key, cert, In(kSecret), LARK_CIPHER_SEED, message),
              LARK_OK);
    ASSERT_EQ(LARK_CMS_VerifyAndDecData(handle, GetParam(), cert, key, message, content, signerCert), LARK_OK);
    EXPECT_TRUE(handle.logShows(message));
    EXPECT_FALSE(handle.logShows(kSecret));
}

INSTANTIATE_TEST_SUITE_P(BothForms, SignedEnvelopes, testing::Values(0, LARK_CMS_PKCS7));

// A SignedAndEnvelopedData holds at most as many SignerInfos as a SignedData.
TEST_F(Envelopes, ASealedMessageOfMoreSignersThanTheIndexTellsApartIsRefused) {
    Out made;
    ASSERT_EQ(
        LARK_CMS_SignAndEncData(sender, LARK_CMS_PKCS7, In(TestPki::alice().certificate), In(TestPki::alice().key),
                                In(bob.certificate), In(kSecret), LARK_CIPHER_SEED, made),
        LARK_OK);
    const ByteString message = made.copy();
    const auto withSigners = [&](size_t count) {
        ByteString signers;
        for (size_t i = 0; i < count; ++i) signers += derAt(message, {5, 0});
        return derReplace(message, {5}, tlv(0x31, {signers}));
    };
    for (const auto& [count, status] : {std::pair{256, LARK_OK}, {257, LARK_ERR_BAD_SIGNED_ENVELOPED}}) {
        Out signer;
        EXPECT_EQ(LARK_CMS_VerifyAndDecData(receiver, LARK_CMS_PKCS7, In(bob.certificate), In(bob.key),
                                            In(withSigners(count)), content, signer),
                  status)
            << receiver.error();
        EXPECT_EQ(signer, status == LARK_OK ? TestPki::alice().certificate : ByteString());
        if (status != LARK_OK) {
            EXPECT_THAT(receiver.error(), testing::HasSubstr("257 SignerInfos: at most 256"));
        }
    }
}

}  // namespace
}  // namespace Halyard::test
