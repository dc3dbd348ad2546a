#include <gmock/gmock.h>

#include "NvProcess/cms/PSignedAndEnvelopedData.h"
#include "NvProcess/cms/PSignedAndEnvelopedDataProcess.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "support/Bytes.h"
#include "support/Der.h"
#include "support/ErrorChain.h"
#include "support/NameForms.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

using testing::HasSubstr;

constexpr char kContent[] = "Signed, sealed and delivered.";

class SignedAndEnveloped : public testing::Test {
protected:
    SignedAndEnveloped() {
        builder.m_bsContent = kContent;
        builder.addRecipient(bob.certificate);
        reader.setReceiverInfo(bob.certificate, bob.key);
    }

    ByteString signedByAlice() {
        ByteString message;
        EXPECT_EQ(builder.addSigner(alice.key, alice.certificate, 0), 0);
        EXPECT_EQ(builder.makeSignedAndEnvelopedData(message), 0) << errorChain(builder);
        return message;
    }

    const Identity& alice = TestPki::alice();
    const Identity& bob = TestPki::bob();
    PSignedAndEnvelopedData builder;
    PSignedAndEnvelopedDataProcess reader;
};

TEST_F(SignedAndEnveloped, KeysHeldElsewhereServeBesideOthers) {
    const Identity& dave = TestPki::kcdsa2048();
    ASSERT_EQ(builder.addCaPubs(tlv(0x30, {TestPki::ca().certificate})), 0);
    ASSERT_EQ(builder.addSigner(dave.key, ByteString::concat({dave.certificate, "trailing"}), alg::kSha256), 0);
    ASSERT_EQ(builder.addSigner(bob.key, bob.certificate, alg::kSha1), 0);
    ByteView toBeSigned;
    ASSERT_EQ(builder.getTBSData(alice.certificate, alg::kSha256, toBeSigned), 0);
    ByteString signature, message;
    EXPECT_EQ(builder.makeSignedAndEnvelopedData(message), PPrivateKey::kBadPrivateKey);
    ASSERT_EQ(PPrivateKey().genSignature(alice.key, {alg::kSha256}, toBeSigned, signature), 0);
    ASSERT_EQ(builder.composeSignedAndEnvelopedData(signature, message), 0);
    EXPECT_EQ(derChildren(derAt(message, {2})).size(), 2u) << "each digest algorithm once";

    EXPECT_NE(reader.parseSignAndEnvDataByKey(builder.m_bsKey), 0) << "no message yet";
    reader.setReceiverInfo(bob.certificate);
    ByteString encryptedKey, key, cert;
    ASSERT_EQ(reader.getEncryptedKey(message, encryptedKey), 0);
    ASSERT_EQ(PPrivateKey().decrypt(bob.key, encryptedKey, key), 0);
    ASSERT_EQ(reader.parseSignAndEnvDataByKey(key), 0) << errorChain(reader);
    EXPECT_EQ(reader.m_bsContent, kContent);
    EXPECT_EQ(reader.getSignerCnt(), 3);
    EXPECT_EQ(reader.getSignerCert(0, cert), 0);
    EXPECT_EQ(cert, dave.certificate);
    EXPECT_EQ(reader.getSignerCert(3, cert), 3);
}

// A signer's certificate is the first whose serial and issuer are the SignerInfo's, the issuer compared as RFC 5280,
// 7.1 compares names: a certificate of that serial and key under another issuer, ahead of it, is not taken.
TEST_F(SignedAndEnveloped, TheSignerIsFoundByItsSerialAndIssuerAsRfc5280ComparesThem) {
    const ByteString decoy = derReplace(alice.certificate, {0, 3}, derAt(bob.certificate, {0, 5}));
    ASSERT_EQ(builder.addCaPubs(tlv(0x30, {decoy})), 0);
    const ByteString message = signedByAlice();
    ASSERT_EQ(derAt(message, {4, 0}), decoy);
    for (const auto& [label, issuer, isSame, cannotTell] : respellings(derAt(alice.certificate, {0, 3}))) {
        SCOPED_TRACE(label);
        const ByteString respelt = derReplace(message, {5, 0, 1, 0}, issuer);
        const int result = reader.parseSignedAndEnvelopedData(respelt);
        if (!isSame) {
            EXPECT_NE(result, 0);
            EXPECT_THAT(errorChain(reader), HasSubstr("Signer Certificate does not exist."));
            continue;
        }
        ASSERT_EQ(result, 0) << errorChain(reader);
        ByteString cert;
        ASSERT_EQ(reader.getSignerCnt(), 1);
        ASSERT_EQ(reader.getSignerCert(0, cert), 0);
        EXPECT_EQ(cert, alice.certificate);
    }
}

// Every signature of a SignedAndEnvelopedData is over the whole content: all of them together may hash sixteen times
// the message and 16 MiB besides, so that their work grows with the message and not with its square.
TEST_F(SignedAndEnveloped, SignersHashTheContentNoMoreThanItsLengthAllows) {
    const ByteString content(std::string(size_t{1} << 20, 'x'));
    builder.m_bsContent = content;
    const ByteString message = signedByAlice();
    for (const auto& [count, isRefused] : {std::pair{size_t{8}, false}, {size_t{64}, true}}) {
        SCOPED_TRACE(count);
        ByteString signers;
        for (size_t i = 0; i < count; ++i) signers += derAt(message, {5, 0});
        const ByteString many = derReplace(message, {5}, tlv(0x31, {signers}));
        const int result = reader.parseSignedAndEnvelopedData(many);
        if (isRefused) {
            EXPECT_EQ(result, 13);
            EXPECT_THAT(errorChain(reader), HasSubstr("more often than its length allows"));
        } else {
            EXPECT_EQ(result, 0) << errorChain(reader);
        }
    }
}

TEST_F(SignedAndEnveloped, CertificatesAreCarriedAsTheyCame) {
    const ByteString withoutSeconds = derReplace(TestPki::ca().certificate, {0, 4, 0}, tlv(0x17, {"2001010000Z"}));
    ASSERT_EQ(builder.addCaPubs(tlv(0x30, {withoutSeconds})), 0);
    EXPECT_EQ(derAt(signedByAlice(), {4, 0}), withoutSeconds);
}

TEST_F(SignedAndEnveloped, MalformedMessagesNameTheirFault) {
    const ByteString message = signedByAlice();
    const ByteString mine = derAt(message, {1, 0});
    const ByteString spoilt = derReplace(mine, {3}, tlv(0x04, {noise(256)}));
    const ByteString signer = derAt(message, {5, 0});
    const ByteString forged = derReplace(signer, {2}, tlv(0x30, {derOid("2.16.840.1.101.3.4.2.1")}));
    const struct {
        ByteString message;
        int site;
        const char* fault;
        int decoySite = 0;
    } cases[] = {
        {derReplace(message, {0}, derInteger(2)), 7, "The version(2) is not supported."},
        // A negative or overlong version is none, never one below 2.
        {derReplace(message, {0}, hex("0201FF")), 7, "The version(2147483647) is not supported."},
        {derReplace(message, {0}, hex("020180")), 7, "The version(2147483647) is not supported."},
        {derReplace(message, {0}, hex("02050100000001")), 7, "The version(2147483647) is not supported."},
        {derReplace(message, {5, 0, 0}, hex("0201FF")), 13, "The SignerInfo version(2147483647) is not supported."},
        {derReplace(message, {1}, tlv(0x31)), 9, "The certificate is not for recipient."},
        // Entries that are not key transport by issuer and serial are no one's that this reader serves.
        {derReplace(message, {1}, tlv(0x31, {mine, tlv(0xA1)})), 0, ""},
        {derReplace(message, {1}, tlv(0x31, {tlv(0xA1), mine})), 0, ""},
        {derReplace(message, {1}, tlv(0x31, {tlv(0xA3, {derInteger(0)}), tlv(0xA4, {derOid("1.2.3.4")}), mine})), 0,
         ""},
        {derReplace(message, {1}, tlv(0x31, {tlv(0xA5), mine, tlv(0xA2, {derInteger(4)})})), 0, ""},
        {derReplace(message, {1, 0, 1}, hex("8001 01")), 9, "The certificate is not for recipient."},
        // The refused block goes on under its decoy, so about once in 256 the garbage passes as padding and fails
        // as a signer instead, as under a wrong key.
        {derReplace(message, {1}, tlv(0x31, {mine, spoilt})), 10, "encrypt.DecryptData()(5)", 13},
        {derReplace(message, {1}, tlv(0x31, {spoilt, mine})), 0, ""},
        // An IV too long for any cipher fails where the content is decrypted, as under a wrong key.
        {derReplace(message, {3, 1, 1}, tlv(0x04, {noise(33)})), 10, "encrypt.DecryptData()(5)"},
        {derReplace(message, {3, 2}, {}), 10, "pEncContentInfo(5)"},
        {derReplace(message, {4}, {}), 12, "ucBitMask(12)"},
        {derReplace(message, {4, 0}, bob.certificate), 13, "bExist(5)"},
        {derReplace(message, {5, 0, 1}, hex("8001 01")), 13, "pSid(4)"},
        // The second signer, under the key that the first has decoded, fails as the first would.
        {derReplace(message, {5}, tlv(0x31, {signer, forged})), 13,
         "pubKey(14),PPublicKey::verifySignature-sign.VerifyData(6)"},
    };
    for (const auto& [broken, site, fault, decoySite] : cases) {
        const int found = reader.parseSignedAndEnvelopedData(broken);
        if (decoySite != 0 && found == decoySite) continue;
        EXPECT_EQ(found, site) << fault;
        EXPECT_THAT(errorChain(reader), HasSubstr(fault));
    }
}

TEST_F(SignedAndEnveloped, ABadRsaBlockLooksLikeBadContentPadding) {
    const ByteString message = signedByAlice();
    ByteString ciphertext = derAt(message, {3, 2});
    ciphertext[ciphertext.size() - 17] ^= 0x80;
    ASSERT_EQ(reader.parseSignedAndEnvelopedData(derReplace(message, {3, 2}, ciphertext)), 10);
    const ByteString answer = reader.errorText();
    // The refused block goes on under its decoy, as a wrong key does: the content's padding fails with the same text,
    // or, about once in 256, it passes and the garbage fails as a signer.
    const int site = reader.parseSignedAndEnvelopedData(derReplace(message, {1, 0, 3}, tlv(0x04, {noise(256)})));
    if (site == 10) {
        EXPECT_EQ(reader.errorText(), answer);
    } else {
        EXPECT_EQ(site, 13);
    }
    EXPECT_NE(reader.m_bsContent, kContent);
}

}  // namespace
}  // namespace Halyard::test
