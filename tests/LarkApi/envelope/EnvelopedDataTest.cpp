#include <gmock/gmock.h>

#include <functional>
#include <set>

#include "Envelopes.h"
#include "support/NameForms.h"

namespace Halyard::test {
namespace {

using testing::HasSubstr;
using EnvelopedData = Envelopes;

TEST_F(EnvelopedData, BothSidesEndWithTheContentKeyAsTheirSession) {
    for (const int cipher : {LARK_CIPHER_DES, LARK_CIPHER_3DES, LARK_CIPHER_ARIA128, LARK_CIPHER_AES256}) {
        for (const ByteView text : {ByteView(kSecret), ByteView()}) {
            ASSERT_EQ(open(bob, envelope(bob.certificate, 0, cipher, text)), LARK_OK) << receiver.error();
            EXPECT_EQ(content, text);
            EXPECT_EQ(sessionOf(receiver), sessionOf(sender));
        }
    }
}

TEST_F(EnvelopedData, TheSessionKeyIsReusedOnlyWhenItSuitsTheCipher) {
    const auto reuse = [&](int cipher) {
        return LARK_CMS_MakeEnvelopedData(sender, LARK_CMS_SESSION_KEY, In(bob.certificate), In(kSecret), cipher,
                                          Out());
    };
    EXPECT_EQ(reuse(LARK_CIPHER_SEED), LARK_ERR_NO_SESSION_KEY);
    const ByteString first = envelope(bob.certificate, 0, LARK_CIPHER_AES192);
    const Session session = sessionOf(sender);
    EXPECT_EQ(reuse(LARK_CIPHER_SEED), LARK_ERR_MAKE_ENVELOPED_DATA);
    EXPECT_EQ(reuse(LARK_CIPHER_3DES), LARK_ERR_MAKE_ENVELOPED_DATA) << "the key fits, the IV does not";
    EXPECT_EQ(sessionOf(sender), session);
    EXPECT_EQ(derAt(envelope(bob.certificate, LARK_CMS_SESSION_KEY, LARK_CIPHER_AES192), {2}), derAt(first, {2}));
    EXPECT_NE(derAt(envelope(bob.certificate, 0, LARK_CIPHER_AES192), {2}), derAt(first, {2}));
}

TEST_F(EnvelopedData, UnfitRecipientsAreRefused) {
    const auto one = [&](unsigned option, ByteView cert, int cipher = LARK_CIPHER_SEED) {
        return LARK_CMS_MakeEnvelopedData(sender, option, In(cert), In(kSecret), cipher, Out());
    };
    const auto many = [&](unsigned option, ByteView set) {
        return LARK_CMS_EncryptDataWithMultiReps(sender, option, In(set), In(kSecret), LARK_CIPHER_SEED, Out());
    };
    const ByteView signingOnly = TestPki::alice().certificate;
    const ByteView kcdsa = TestPki::kcdsa2048().certificate;
    EXPECT_EQ(one(0, {}), LARK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(one(0, bob.certificate, 0x11), LARK_ERR_UNSUPPORTED_CIPHER);
    EXPECT_EQ(one(0, signingOnly), LARK_ERR_NOT_ENCRYPTION_CERT);
    EXPECT_EQ(one(LARK_CMS_ANY_KEY_USAGE, signingOnly), LARK_OK);
    EXPECT_EQ(one(LARK_CMS_ANY_KEY_USAGE, kcdsa), LARK_ERR_BAD_CERT);
    EXPECT_THAT(sender.error(),
                HasSubstr("recipientInfoIsKTRI-bsPubKeyAlg(9),Invalid keyEncryptionAlgorithm (1 2 410"));

    EXPECT_EQ(many(0, "junk"), LARK_ERR_BAD_RECIPIENT_SET);
    EXPECT_EQ(many(0, hex("3000")), LARK_ERR_MAKE_ENVELOPED_DATA);
    EXPECT_EQ(many(0, setOf({bob.certificate, signingOnly})), LARK_ERR_BAD_CERT_IN_SET);
    EXPECT_EQ(sender.error(),
              "[LARK_CMS_EncryptDataWithMultiReps] 인증서 집합에서 1번째 인증서는 잘못된 인증서 입니다. "
              "(암호화용 인증서가 아닙니다.)");
    EXPECT_EQ(many(LARK_CMS_ANY_KEY_USAGE, setOf({kcdsa})), LARK_ERR_BAD_CERT_IN_SET);
    EXPECT_THAT(sender.error(), HasSubstr("0번째 인증서는 잘못된 인증서 입니다. (<zephlib> "));

    LARK_CRYPT_SetRSAVersion(sender, LARK_RSA_ENCRYPT_OAEP);
    EXPECT_EQ(one(0, TestPki::rsa1024().certificate), LARK_ERR_BAD_CERT) << "SHA-256 needs 2,048 bits";
}

TEST_F(EnvelopedData, ABadRsaBlockLooksLikeBadContentPadding) {
    const ByteString message = envelope(bob.certificate);
    ByteString badPadding = message;
    badPadding[badPadding.size() - 17] ^= 0x80;
    ASSERT_EQ(open(bob, badPadding), LARK_ERR_DECRYPT);
    const std::string answer = receiver.error();

    Out shortKey;
    ASSERT_EQ(LARK_CRYPT_AsymEncrypt(sender, LARK_KEY_PUBLIC, In(bob.certificate), In("short"), shortKey), LARK_OK);
    const auto withBlock = [&](ByteView block) { return derReplace(message, {1, 0, 3}, tlv(0x04, {block})); };
    std::set<std::string> answers;
    // Often enough for the padding to come out right under some of the decoys, which then open to garbage.
    for (u32 round = 0; round < 1000; ++round) {
        const ByteString probe = round % 2 ? withBlock(shortKey) : withBlock(noise(256, round));
        const int status = open(bob, probe);
        if (status == LARK_OK) {
            EXPECT_NE(content, kSecret);
            continue;
        }
        ASSERT_EQ(status, LARK_ERR_DECRYPT);
        ASSERT_TRUE(content.empty());
        answers.insert(receiver.error());
    }
    EXPECT_THAT(answers, testing::ElementsAre(answer));
    // So does a wrong key, whose block is refused too.
    if (open({bob.certificate, TestPki::alice().key}, message) == LARK_OK) {
        EXPECT_NE(content, kSecret);
    } else {
        EXPECT_EQ(receiver.error(), answer);
    }
}

// The decoy's secret is the key's own, however the key is wrapped: a refused block that opens to garbage on one handle
// opens to the same on another, as a conformant block under a wrong key does (RFC 3218, 2.3.2).
TEST_F(EnvelopedData, ABlockOpensAlikeOnEveryHandle) {
    const ByteString message = envelope(bob.certificate);
    const auto withBlock = [&](ByteView block) { return derReplace(message, {1, 0, 3}, tlv(0x04, {block})); };
    const auto wrongKey = [&](u32 seed) {
        Out block;
        EXPECT_EQ(LARK_CRYPT_AsymEncrypt(sender, LARK_KEY_PUBLIC, In(bob.certificate), In(noise(16, seed)), block),
                  LARK_OK);
        return block.copy();
    };
    const std::pair<const char*, std::function<ByteString(u32)>> classes[] = {
        {"refused", [](u32 seed) { return noise(256, seed); }},
        {"conformant, of a wrong key", wrongKey},
    };
    const Handle second;
    const ByteString rewrapped = bob.keyWithRandom("another wrapping of the same key");
    for (const auto& [name, blockOf] : classes) {
        constexpr u32 kTries = 4096;
        ByteString probe;
        u32 seed = 0;
        for (; seed < kTries; ++seed) {
            probe = withBlock(blockOf(seed));
            if (open(bob, probe) == LARK_OK) break;
        }
        ASSERT_LT(seed, kTries) << name;
        const ByteString garbage = content.copy();
        EXPECT_NE(garbage, ByteView(kSecret));
        Out reopened;
        ASSERT_EQ(LARK_CMS_DecryptData(second, In(bob.certificate), In(rewrapped), In(probe), reopened), LARK_OK)
            << name << ": " << second.error();
        EXPECT_EQ(reopened, garbage) << name;
        EXPECT_EQ(sessionOf(second), sessionOf(receiver)) << name;
    }
}

TEST_F(EnvelopedData, MalformedMessagesNameTheirFault) {
    const ByteString message = envelope(bob.certificate);
    const ByteString mine = derAt(message, {1, 0});
    const ByteString agreement = tlv(0xA1, {derInteger(3)});
    const auto rc2 = [&](ByteView version, size_t ivSize) {
        return derReplace(message, {2, 1},
                          tlv(0x30, {derOid("1.2.840.113549.3.2"), tlv(0x30, {version, tlv(0x04, {noise(ivSize)})})}));
    };
    const std::pair<ByteString, const char*> cases[] = {
        {tlv(0x30, {derOid("1.2.840.113549.1.7.2"), tlv(0xA0, {message})}), "(4),It is not envelopedData."},
        {derReplace(message, {1}, tlv(0x31)), "pRecipientInfos(6)"},
        {derReplace(message, {2, 1, 1}, {}), "m_bsIv(13),IV does not exist."},
        {derReplace(message, {2, 1, 1}, hex("0500")), "asnParam(14)"},
        {derReplace(message, {2, 1}, tlv(0x30, {derOid("1.2.410.100001.1.3")})), "algUtil(16)"},
        {rc2(derInteger(58), 8), "nParamVer(58) is not supported."},
    };
    for (const auto& [broken, fault] : cases) {
        EXPECT_EQ(open(bob, broken), LARK_ERR_BAD_ENVELOPED_DATA) << fault;
        EXPECT_THAT(receiver.error(), HasSubstr(fault));
    }
    // An IV too long for any cipher is refused only where the content is decrypted, as a wrong key is.
    for (const ByteString& longIv :
         {derReplace(message, {2, 1, 1}, tlv(0x04, {noise(4096)})), rc2(derInteger(160), 33)}) {
        EXPECT_EQ(open(bob, longIv), LARK_ERR_DECRYPT);
        EXPECT_THAT(receiver.error(), HasSubstr("Content decryption failed."));
    }
    // Entries of kinds that this reader does not take are passed over, before the receiver's as after it.
    for (const ByteString& other : {agreement, tlv(0xA3), tlv(0xA4)}) {
        EXPECT_EQ(open(bob, derReplace(message, {1}, tlv(0x31, {other, mine}))), LARK_OK) << receiver.error();
        EXPECT_EQ(open(bob, derReplace(message, {1}, tlv(0x31, {mine, other}))), LARK_OK) << receiver.error();
    }
    EXPECT_EQ(open(bob, derReplace(message, {2, 2}, {})), LARK_ERR_DECRYPT);
    EXPECT_EQ(open(TestPki::aliceKm(), message), LARK_ERR_NOT_A_RECIPIENT);
    EXPECT_EQ(open({bob.key, bob.key}, message), LARK_ERR_BAD_CERT);
    EXPECT_EQ(open({bob.certificate, bob.certificate}, message), LARK_ERR_BAD_ENVELOPED_DATA);
    EXPECT_EQ(open(bob, derReplace(message, {1}, tlv(0x31, {mine, agreement}))), LARK_OK);
    forEachTruncation(message, [&](ByteView part) { EXPECT_NE(open(bob, part), LARK_OK); });
}

TEST_F(EnvelopedData, ANegativeSerialNumberKeepsItsOctets) {
    const ByteString serial = hex("0202 8001");
    const Identity holder{derReplace(bob.certificate, {0, 1}, serial), bob.key};
    const ByteString message = envelope(holder.certificate);
    EXPECT_EQ(derAt(message, {1, 0, 1, 1}), serial);
    EXPECT_EQ(open(holder, message), LARK_OK);
    EXPECT_EQ(open(holder, derReplace(message, {1, 0, 1, 1}, hex("0203 008001"))), LARK_OK);
}

// A RecipientInfo names its receiver by serial and issuer, the issuer compared as every name is (RFC 5280, 7.1), and
// not by its text; an issuer that is no Name names nobody.
TEST_F(EnvelopedData, ARecipientIsNamedByItsIssuerAsEveryNameIs) {
    const ByteString message = envelope(bob.certificate);
    const ByteString issuer = derAt(message, {1, 0, 1, 0});
    for (const Respelling& other : respellings(issuer)) {
        EXPECT_EQ(open(bob, derReplace(message, {1, 0, 1, 0}, other.name)),
                  other.isSame ? LARK_OK : LARK_ERR_NOT_A_RECIPIENT)
            << other.label << ": " << receiver.error();
    }
    for (const NameForm& form : nameForms(issuer)) {
        if (form.name.empty()) continue;
        EXPECT_EQ(open(bob, derReplace(message, {1, 0, 1, 0}, form.name)),
                  form.isSound ? LARK_OK : LARK_ERR_BAD_ENVELOPED_DATA)
            << form.label << ": " << receiver.error();
    }
}

TEST_F(EnvelopedData, RecipientsAreListedUntilAnotherCountSucceeds) {
    char issuer[64], serial[64], keyId[64];
    const auto info = [&](int index, int size = 64) {
        return LARK_CMS_GetEnvDataRecipInfo(receiver, index, size, issuer, serial, keyId);
    };
    EXPECT_EQ(LARK_CMS_GetEnvDataRecipInfo(receiver, 0, 0, nullptr, nullptr, nullptr), LARK_ERR_NO_RECIPIENT_INFOS);

    const ByteString message = envelope(bob.certificate);
    const ByteString bySerial = derReplace(derAt(message, {1, 0}), {1, 1}, hex("0203 008001"));
    const ByteString byKey = derReplace(bySerial, {1}, hex("8002 ABCD"));
    unsigned count = 0;
    ASSERT_EQ(LARK_CMS_GetEnvDataRecipCnt(receiver, In(derReplace(message, {1}, tlv(0x31, {bySerial, byKey}))), &count),
              LARK_OK);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(LARK_CMS_GetEnvDataRecipCnt(receiver, In(derReplace(message, {1, 0}, tlv(0xA1))), &count),
              LARK_ERR_BAD_ENVELOPED_DATA);
    EXPECT_EQ(count, 1u);

    ASSERT_EQ(info(0), LARK_OK);
    EXPECT_STREQ(issuer, "cn=Issuing CA,ou=Test,o=Larkspur,c=KR");
    EXPECT_STREQ(serial, "008001");
    EXPECT_STREQ(keyId, "");
    ASSERT_EQ(info(1, 5), LARK_OK);
    EXPECT_STREQ(issuer, "");
    EXPECT_STREQ(keyId, "abcd");
    EXPECT_EQ(info(1, 4), LARK_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(info(0, -1), LARK_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(info(2), LARK_ERR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(info(-1), LARK_ERR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(LARK_CMS_GetEnvDataRecipInfo(receiver, 0, 64, issuer, serial, nullptr), LARK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LARK_CMS_GetEnvDataRecipCnt(receiver, In(message), nullptr), LARK_ERR_BAD_ARGUMENT);
}

TEST_F(Envelopes, EncryptedDataGoesUnderTheSessionKey) {
    Out message;
    EXPECT_EQ(LARK_CMS_MakeEncryptedData(sender, 0, In(kSecret), message), LARK_ERR_NO_SESSION_KEY);
    ASSERT_EQ(LARK_CRYPT_GenKeyAndIV(sender, LARK_CIPHER_SEED), LARK_OK);
    EXPECT_EQ(LARK_CMS_MakeEncryptedData(sender, 0, nullptr, message), LARK_ERR_BAD_ARGUMENT);
    ASSERT_EQ(LARK_CMS_MakeEncryptedData(sender, 0, In(kSecret), message), LARK_OK);
    const Session session = sessionOf(sender);
    ASSERT_EQ(LARK_CMS_ProcessEncryptedData(receiver, In(session.key), message, content), LARK_OK);
    EXPECT_EQ(content, kSecret);
    EXPECT_EQ(sessionOf(receiver), session);

    const std::pair<ByteString, const char*> cases[] = {
        {envelope(bob.certificate, LARK_CMS_CONTENT_INFO), "It is not encryptedData."},
        {derReplace(message, {0}, derInteger(2)), "Only support version 0."},
        {derReplace(message, {1, 1, 1}, {}), "m_bsIV(12)"},
        {derReplace(message, {1, 1, 1}, tlv(0x04, {noise(33)})), "encrypt(17)"},
        {derReplace(message, {1, 2}, {}), "pEncryptedContentInfo(16)"},
    };
    for (const auto& [broken, fault] : cases) {
        EXPECT_EQ(LARK_CMS_ProcessEncryptedData(receiver, In(session.key), In(broken), content),
                  LARK_ERR_BAD_ENCRYPTED_DATA);
        EXPECT_THAT(receiver.error(), HasSubstr(fault));
    }
    EXPECT_EQ(LARK_CMS_ProcessEncryptedData(receiver, In(noise(8)), message, content), LARK_ERR_BAD_ENCRYPTED_DATA);
    EXPECT_EQ(LARK_CMS_ProcessEncryptedData(receiver, nullptr, message, content), LARK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(sessionOf(receiver), session);
}

// The message names its cipher, the caller holds the key: a key longer than that cipher's is never cut to fit, or a
// message naming single DES would open under the first 8 octets of an AES-256 key and give them away to a search.
TEST_F(Envelopes, EncryptedDataOpensOnlyUnderAKeyOfItsCiphersLength) {
    const unsigned ciphers[] = {LARK_CIPHER_DES,     LARK_CIPHER_3DES,    LARK_CIPHER_SEED,
                                LARK_CIPHER_ARIA128, LARK_CIPHER_ARIA192, LARK_CIPHER_ARIA256,
                                LARK_CIPHER_AES128,  LARK_CIPHER_AES192,  LARK_CIPHER_AES256};
    for (const unsigned cipher : ciphers) {
        SCOPED_TRACE(testing::Message() << "cipher 0x" << std::hex << cipher);
        const Handle maker, opener;
        ASSERT_EQ(LARK_CRYPT_GenKeyAndIV(maker, cipher), LARK_OK);
        Out message;
        ASSERT_EQ(LARK_CMS_MakeEncryptedData(maker, 0, In(kSecret), message), LARK_OK);
        const Session session = sessionOf(maker);
        for (const size_t extra : {1, 8, 24}) {
            const ByteString longer = ByteString::concat({session.key, noise(extra, 5)});
            Out opened;
            EXPECT_EQ(LARK_CMS_ProcessEncryptedData(opener, In(longer), message, opened), LARK_ERR_BAD_ENCRYPTED_DATA)
                << extra;
            EXPECT_EQ(opened, ByteString());
            unsigned kept = 0;
            Out key, iv;
            EXPECT_EQ(LARK_CRYPT_GetKeyAndIV(opener, &kept, key, iv), LARK_ERR_NO_SESSION_KEY);
        }
        ASSERT_EQ(LARK_CMS_ProcessEncryptedData(opener, In(session.key), message, content), LARK_OK);
        EXPECT_EQ(content, kSecret);
        EXPECT_EQ(sessionOf(opener), session);
    }
}

TEST_F(Envelopes, NoPlainTextOrKeyIsLogged) {
    const Handle handle("DEBUG");
    Out message;
    ASSERT_EQ(LARK_CMS_EncryptData(handle, 0, In(bob.certificate), In(kSecret), LARK_CIPHER_SEED, message), LARK_OK);
    ASSERT_EQ(LARK_CMS_DecryptData(handle, In(bob.certificate), In(bob.key), message, content), LARK_OK);
    const Session session = sessionOf(handle);
    ASSERT_EQ(LARK_CMS_MakeEncryptedData(handle, 1, In(kSecret), message), LARK_OK);
    ASSERT_EQ(LARK_CMS_ProcessEncryptedData(handle, In(session.key), message, content), LARK_OK);
    EXPECT_TRUE(handle.logShows(message));
    for (const ByteView secret : {ByteView(kSecret), session.key.view(), bob.key.view().last(32)}) {
        EXPECT_FALSE(handle.logShows(secret));
    }
}

}  // namespace
}  // namespace Halyard::test
