// The token exports on SoftHSM, with pkcs11-tool and openssl as witnesses.

#include <gmock/gmock.h>

#include <functional>
#include <regex>
#include <thread>
#include <utility>
#include <vector>

#include "LarkApi/PKCS11/Cryptoki.h"
#include "NvCrypto/NvMac.h"
#include "support/Api.h"
#include "support/Bytes.h"
#include "support/Der.h"
#include "support/NoEntropy.h"
#include "support/TestPki.h"
#include "support/peers/OpenSsl.h"
#include "support/peers/SoftHsm.h"
#include "support/peers/SoftHsmRelay.h"

namespace Halyard::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr char kText[] = "Pay Bob 100 won, and tell nobody.";

/// What one call adds to the log, without what changes from run to run: time, process and thread.
std::string loggedBy(const Handle& handle, const std::function<void()>& call) {
    static const std::regex kStamp(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\]\[[0-9a-f]+:[0-9a-f]+\])");
    const size_t before = handle.log().size();
    call();
    return std::regex_replace(handle.log().substr(before), kStamp, "");
}

struct SessionCipher {
    unsigned cipher = 0;
    ByteString key;
    ByteString iv;
};

SessionCipher sessionOf(const Handle& handle) {
    SessionCipher session;
    Out key;
    Out iv;
    EXPECT_EQ(LARK_CRYPT_GetKeyAndIV(handle, &session.cipher, key, iv), LARK_OK) << handle.error();
    session.key = key.copy();
    session.iv = iv.copy();
    return session;
}

class SoftToken : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(LARK_MEDIA_Load(handle, relay ? relay->path() : SoftHsm::kModule), LARK_OK);
        ASSERT_EQ(LARK_PKCS11_InitToken(handle, SoftHsm::kSoPin, SoftHsm::kPin), LARK_OK) << handle.error();
        ASSERT_EQ(LARK_PKCS11_OpenSession(handle, SoftHsm::kPin), LARK_OK) << handle.error();
        ASSERT_EQ(LARK_PKCS11_WriteCertAndPriKey(handle, In(bob.certificate), In(bob.keyWithRandom(random))), LARK_OK)
            << handle.error();
        unsigned type = 0;
        Out subject;
        ASSERT_EQ(LARK_PKCS11_GetCertInfo(handle, 0, &type, subject, keyId), LARK_OK);
        EXPECT_EQ(subject.view().text(), "cn=Bob,ou=Test,o=Larkspur,c=KR");
        openssl.putIdentity("bob", bob);
        openssl.put("text", kText);
    }

    /// Puts a key for key management in the place of Bob's, which the token lets sign only.
    void useDecryptionKey() {
        const Identity& alice = TestPki::aliceKm();
        ASSERT_EQ(LARK_PKCS11_DeleteCertAndPriKey(handle, keyId), LARK_OK);
        ASSERT_EQ(LARK_PKCS11_WriteCertAndPriKey(handle, In(alice.certificate), In(alice.key)), LARK_OK);
        unsigned type = 0;
        ASSERT_EQ(LARK_PKCS11_GetCertInfo(handle, 0, &type, result, keyId), LARK_OK);
        EXPECT_EQ(type, LARK_TOKEN_KEY_MANAGEMENT);
        openssl.putIdentity("alice", alice);
    }

    void TearDown() override {
        for (const ByteView secret :
             {ByteView(SoftHsm::kPin), ByteView(SoftHsm::kSoPin), random.view(), bob.key.view().last(64)}) {
            EXPECT_FALSE(handle.logShows(secret));
        }
    }

    /// Bob's key block changed into garbage, into a good one that holds three bytes, and into one that holds 17.
    std::vector<ByteString> forgedKeyBlocks() const {
        openssl.put("short", "abc");
        openssl.put("long", "seventeen bytes!!");
        return {ByteString::concat({hex("01"), noise(255)}),
                openssl.bytes("pkeyutl -encrypt -certin -inkey alice.pem -in short"),
                openssl.bytes("pkeyutl -encrypt -certin -inkey alice.pem -in long")};
    }

    const SoftHsm hsm{SoftHsm::Token::Blank};
    const OpenSsl openssl;
    /// When set before SetUp, the handle reaches SoftHSM through it.
    std::unique_ptr<SoftHsmRelay> relay;
    const Handle handle{"DEBUG"};
    const Identity& bob = TestPki::bob();
    const ByteString random = noise(20);
    Out keyId;
    Out result;
};

/// SoftToken, with the test module between the handle and SoftHSM.
class Relayed : public SoftToken {
protected:
    Relayed() { relay = std::make_unique<SoftHsmRelay>(); }

    /// The mechanism of each C_DecryptInit from now on.
    std::vector<ck::CK_ULONG>& watchMechanisms() {
        relay->tamper = [this](const std::string& function, const Word* arguments) {
            if (function == "C_DecryptInit") {
                m_mechanisms.push_back(reinterpret_cast<const ck::CK_MECHANISM*>(arguments[1])->mechanism);
            }
        };
        return m_mechanisms;
    }

private:
    std::vector<ck::CK_ULONG> m_mechanisms;
};

/// A block of the modulus's length that is above the modulus, which raw RSA refuses too.
const ByteString kAboveModulus(std::string(256, '\xFF'));

TEST_F(SoftToken, ObjectsComeAndGo) {
    ASSERT_EQ(LARK_PKCS11_ReadCert(handle, keyId, result), LARK_OK);
    EXPECT_EQ(result, bob.certificate);
    ASSERT_EQ(LARK_PKCS11_ReadRandomForVID(handle, keyId, result), LARK_OK);
    EXPECT_EQ(result, random);
    EXPECT_EQ(LARK_PKCS11_WriteCertAndPriKey(handle, In(bob.certificate), In(bob.key)), LARK_ERR_TOKEN_KEY_ID_EXISTS);
    EXPECT_EQ(LARK_PKCS11_WriteCertAndPriKey(handle, In(TestPki::alice().certificate), In(bob.key)),
              LARK_ERR_KEY_PAIR_MISMATCH);

    Out generated;
    ASSERT_EQ(LARK_PKCS11_GenKeyPair(handle, LARK_KEYPAIR_RSA2048, LARK_TOKEN_SIGNING, generated), LARK_OK);
    ASSERT_EQ(LARK_PKCS11_Sign(handle, generated, In(kText), result), LARK_OK);
    EXPECT_EQ(LARK_PKCS11_Verify(handle, generated, In(kText), result), LARK_OK);
    EXPECT_EQ(LARK_PKCS11_Verify(handle, generated, In("another"), result), LARK_ERR_BAD_SIGNATURE);
    const std::string bobsKey = std::string("PRI_KEY=") + toHex(keyId).c_str();
    EXPECT_THAT(hsm.tool("--list-objects"), HasSubstr(bobsKey));

    ASSERT_EQ(LARK_PKCS11_DeleteCertAndPriKey(handle, keyId), LARK_OK);
    unsigned count = 1;
    ASSERT_EQ(LARK_PKCS11_GetCertCnt(handle, &count), LARK_OK);
    EXPECT_EQ(count, 0U);
    EXPECT_THAT(
        hsm.tool("--list-objects"),
        testing::AllOf(Not(HasSubstr(bobsKey)), HasSubstr(std::string("SIGN_PRI_KEY=") + toHex(generated).c_str())));
}

TEST_F(SoftToken, OpenSslVerifiesWhatItSigns) {
    ASSERT_EQ(LARK_PKCS11_Sign(handle, keyId, In(kText), result), LARK_OK);
    EXPECT_EQ(result, openssl.bytes("dgst -sha256 -sign bob.key text"));
    ASSERT_EQ(LARK_PKCS11_SignData(handle, keyId, In(kText), result), LARK_OK);
    openssl.put("message", result);
    EXPECT_EQ(openssl.run("cms -verify -noverify -inform DER -in message"), kText);
    ASSERT_EQ(LARK_PKCS11_SignData_NoContent(handle, keyId, In(kText), result), LARK_OK);
    EXPECT_EQ(result.copy().find(kText), -1);
    openssl.put("message", result);
    EXPECT_EQ(openssl.run("cms -verify -noverify -binary -inform DER -in message -content text"), kText);
}

TEST_F(SoftToken, ItDecryptsWhatOpenSslEncrypts) {
    useDecryptionKey();
    ASSERT_EQ(LARK_PKCS11_Decrypt(handle, keyId,
                                  In(openssl.bytes("pkeyutl -encrypt -certin -inkey alice.pem -in text")), result),
              LARK_OK);
    EXPECT_EQ(result, ByteView(kText));
    ASSERT_EQ(LARK_PKCS11_Encrypt(handle, keyId, In(kText), result), LARK_OK);
    openssl.put("secret", result);
    EXPECT_EQ(openssl.run("pkeyutl -decrypt -inkey alice.key -in secret"), kText);

    // The message's key becomes the session key, which the token can then run.
    const ByteString message = openssl.bytes("cms -encrypt -binary -des3 -in text -outform DER alice.pem");
    ASSERT_EQ(LARK_PKCS11_DecryptData(handle, keyId, In(message), result), LARK_OK) << handle.error();
    EXPECT_EQ(result, ByteView(kText));
    ASSERT_EQ(LARK_PKCS11_Encrypt(handle, nullptr, In(kText), result), LARK_OK) << handle.error();
    EXPECT_EQ(result, derContents(derAt(message, {1, 0, 2, 2})));
    EXPECT_FALSE(handle.logShows(kText));
}

TEST_F(SoftToken, ABadKeyBlockLooksLikeBadContent) {
    useDecryptionKey();
    const ByteString message = openssl.bytes("cms -encrypt -binary -aes128 -in text -outform DER alice.pem");
    const auto withKeyBlock = [&](ByteView block) { return derReplace(message, {1, 0, 1, 0, 3}, tlv(0x04, {block})); };
    openssl.put("short", "short");
    ByteString badPadding = message;
    badPadding[badPadding.size() - 17] ^= 0x80;
    ASSERT_EQ(LARK_PKCS11_DecryptData(handle, keyId, In(badPadding), result), LARK_ERR_BAD_ENVELOPED_DATA);
    const std::string text = handle.error();

    bool opened = false;
    for (const ByteString& forged :
         {badPadding, withKeyBlock(ByteString::concat({hex("01"), noise(255)})),
          withKeyBlock(openssl.bytes("pkeyutl -encrypt -certin -inkey alice.pem -in short"))}) {
        // Under its decoy, a refused block opens to garbage as rarely as a wrong key does.
        for (LarkBinStr* out : {static_cast<LarkBinStr*>(result), static_cast<LarkBinStr*>(nullptr)}) {
            const int status = LARK_PKCS11_DecryptData(handle, keyId, In(forged), out);
            if (status == LARK_OK) {
                opened = true;
                if (out) {
                    EXPECT_NE(result, ByteView(kText));
                }
                continue;
            }
            EXPECT_EQ(status, LARK_ERR_BAD_ENVELOPED_DATA);
            EXPECT_EQ(handle.error(), text);
        }
    }
    // A message that failed leaves no key in the session; one that opened to garbage leaves its own, as a wrong key's.
    if (!opened) {
        EXPECT_EQ(LARK_CRYPT_Decrypt(handle, In(noise(16)), result), LARK_ERR_NO_SESSION_KEY);
    }
}

TEST_F(SoftToken, WithoutContentEveryKeyBlockLoadsAKeyAlike) {
    useDecryptionKey();
    const ByteString message = openssl.bytes("cms -encrypt -binary -aes128 -in text -outform DER alice.pem");
    ASSERT_EQ(LARK_PKCS11_DecryptData(handle, keyId, In(message), result), LARK_OK) << handle.error();
    const ByteString goodKey = sessionOf(handle).key;
    ASSERT_EQ(goodKey.size(), 16U);
    std::vector<ByteString> blocks = forgedKeyBlocks();
    blocks.insert(blocks.begin(), derContents(derAt(message, {1, 0, 1, 0, 3})));

    struct Cipher {
        ByteString algorithm;
        unsigned code;
        size_t keyLength;
    };
    const Cipher ciphers[] = {
        {derAt(message, {1, 0, 2, 1}), LARK_CIPHER_AES128, 16},
        {tlv(0x30, {derOid("1.2.410.200004.1.4"), tlv(0x04, {noise(16, 2)})}), LARK_CIPHER_SEED, 16},
        {tlv(0x30, {derOid("1.2.840.113549.3.7"), tlv(0x04, {noise(8, 3)})}), LARK_CIPHER_3DES, 24},
    };
    for (const Cipher& cipher : ciphers) {
        const ByteString iv = derContents(derAt(cipher.algorithm, {1}));
        const auto detached = [&](ByteView block) {
            const ByteString withBlock = derReplace(message, {1, 0, 1, 0, 3}, tlv(0x04, {block}));
            return derReplace(derReplace(withBlock, {1, 0, 2, 1}, cipher.algorithm), {1, 0, 2, 2}, {});
        };
        std::string goodLog;
        std::string goodError;
        std::string badOutputError;
        std::vector<ByteString> loaded;
        for (const ByteString& block : blocks) {
            const bool isGood = &block == &blocks.front();
            const ByteString envelope = detached(block);
            ByteString earlierKey;
            // Sent twice, one block loads one key.
            for (int call = 0; call < 2; ++call) {
                const std::string log = loggedBy(
                    handle, [&] { EXPECT_EQ(LARK_PKCS11_DecryptData(handle, keyId, In(envelope), nullptr), LARK_OK); });
                if (goodLog.empty()) {
                    goodLog = log;
                    goodError = handle.error();
                }
                EXPECT_EQ(log, goodLog);
                EXPECT_EQ(handle.error(), goodError);
                const SessionCipher session = sessionOf(handle);
                EXPECT_EQ(session.cipher, cipher.code);
                EXPECT_EQ(session.iv, iv);
                ASSERT_EQ(session.key.size(), cipher.keyLength);
                if (isGood && cipher.keyLength == goodKey.size()) {
                    EXPECT_EQ(session.key, goodKey);
                } else {
                    EXPECT_NE(session.key, goodKey);
                }
                if (call > 0) {
                    EXPECT_EQ(session.key, earlierKey);
                }
                earlierKey = session.key;
            }
            EXPECT_THAT(loaded, testing::Not(testing::Contains(earlierKey))) << "each block its own key";
            loaded.push_back(earlierKey);

            // Asked for content that is not there, every block fails alike.
            EXPECT_EQ(LARK_PKCS11_DecryptData(handle, keyId, In(envelope), result), LARK_ERR_BAD_ENVELOPED_DATA);
            if (badOutputError.empty()) badOutputError = handle.error();
            EXPECT_EQ(handle.error(), badOutputError);
        }
        EXPECT_THAT(goodLog, HasSubstr("FINISH"));
        EXPECT_THAT(badOutputError, HasSubstr("The encrypted content does not exist."));
    }
}

TEST_F(SoftToken, ASealedMessageTellsNoKeyBlockFromAnother) {
    useDecryptionKey();
    Out message;
    ASSERT_EQ(
        LARK_CMS_MakeSignedAndEnvData(handle, LARK_CMS_PKCS7 | LARK_CMS_CONTENT_INFO, In(bob.certificate), In(bob.key),
                                      In(TestPki::aliceKm().certificate), In(kText), LARK_CIPHER_SEED, message),
        LARK_OK)
        << handle.error();
    Out content;
    Out signer;
    ASSERT_EQ(LARK_PKCS11_VerifyAndDecData(handle, keyId, message, content, signer), LARK_OK) << handle.error();
    const auto withKeyBlock = [&](ByteView der, ByteView block) {
        return derReplace(der, {1, 0, 1, 0, 3}, tlv(0x04, {block}));
    };
    ByteString badPadding = derContents(derAt(message.view(), {1, 0, 3, 2}));
    badPadding[badPadding.size() - 17] ^= 0x80;
    const ByteString tampered = derReplace(message.view(), {1, 0, 3, 2}, tlv(0x80, {badPadding}));
    const ByteString detached = derReplace(message.view(), {1, 0, 3, 2}, {});
    const std::vector<ByteString> forged = forgedKeyBlocks();

    // With content, a good block before bad content and bad blocks; without, every block.
    struct Case {
        ByteString first;
        std::vector<ByteString> others;
        const char* reason;
    };
    const Case cases[] = {
        {tampered,
         {withKeyBlock(message.view(), forged[0]), withKeyBlock(message.view(), forged[1])},
         "Content decryption failed."},
        {detached,
         {withKeyBlock(detached, forged[0]), withKeyBlock(detached, forged[1]), withKeyBlock(detached, forged[2])},
         "The encrypted content does not exist."},
    };
    for (const auto& [first, messages, reason] : cases) {
        ASSERT_EQ(LARK_PKCS11_VerifyAndDecData(handle, keyId, In(first), content, signer),
                  LARK_ERR_BAD_SIGNED_ENVELOPED);
        const std::string text = handle.error();
        EXPECT_THAT(text, HasSubstr(reason));
        for (const ByteString& each : messages) {
            EXPECT_EQ(LARK_PKCS11_VerifyAndDecData(handle, keyId, In(each), content, signer),
                      LARK_ERR_BAD_SIGNED_ENVELOPED);
            // Content that a decoy decrypts to garbage fails its signature, as under a wrong key.
            if (handle.error() != text) {
                EXPECT_THAT(handle.error(), HasSubstr("processSignerInfos"));
            }
        }
    }
}

// An empty block, or one longer than the modulus, is refused before the token sees it, so the session goes on.
TEST_F(SoftToken, AKeyBlockOfNoLengthOrTooLongIsRefusedHere) {
    useDecryptionKey();
    const ByteString message = openssl.bytes("cms -encrypt -binary -aes128 -in text -outform DER alice.pem");
    const ByteString detached = derReplace(message, {1, 0, 2, 2}, {});
    const ByteString good = derContents(derAt(message, {1, 0, 1, 0, 3}));
    for (const ByteString& block : {ByteString(), ByteString::concat({hex("00"), good})}) {
        const auto withBlock = [&](ByteView der) { return derReplace(der, {1, 0, 1, 0, 3}, tlv(0x04, {block})); };
        const int status = LARK_PKCS11_DecryptData(handle, keyId, In(withBlock(message)), result);
        EXPECT_TRUE(status == LARK_ERR_BAD_ENVELOPED_DATA || result.view() != ByteView(kText)) << handle.error();
        ByteString loaded;
        for (int call = 0; call < 2; ++call) {
            ASSERT_EQ(LARK_PKCS11_DecryptData(handle, keyId, In(withBlock(detached)), nullptr), LARK_OK)
                << handle.error();
            const ByteString key = sessionOf(handle).key;
            ASSERT_EQ(key.size(), 16U);
            if (call > 0) {
                EXPECT_EQ(key, loaded);
            }
            loaded = key;
        }
        ASSERT_EQ(LARK_PKCS11_DecryptData(handle, keyId, In(message), result), LARK_OK) << handle.error();
        EXPECT_EQ(result, ByteView(kText));
        EXPECT_NE(sessionOf(handle).key, loaded);
    }
}

// RSAES-OAEP blocks are opened under the envelope's hashes; a PKCS#1 v1.5 block under the OAEP identifier is refused,
// and loads a decoy. SoftHSM offers raw RSA, so the decoding is the library's own, and takes SHA-256 and a mask hash
// of its own, which SoftHSM's OAEP refuses (see Relayed.WithoutRawRsaTheTokensOwnPaddingDecides).
TEST_F(SoftToken, ItOpensOaepEnvelopesAsOaep) {
    useDecryptionKey();
    const auto envelope = [&](const std::string& hash, const std::string& maskHash) {
        return openssl.bytes(
            "cms -encrypt -binary -aes128 -in text -outform DER -recip alice.pem -keyopt rsa_padding_mode:oaep "
            "-keyopt rsa_oaep_md:" +
            hash + " -keyopt rsa_mgf1_md:" + maskHash);
    };
    const ByteString message = envelope("sha1", "sha1");
    for (const ByteString& each : {message, envelope("sha256", "sha256"), envelope("sha256", "sha1")}) {
        ASSERT_EQ(LARK_PKCS11_DecryptData(handle, keyId, In(each), result), LARK_OK) << handle.error();
        EXPECT_EQ(result, ByteView(kText));
        const ByteString key = sessionOf(handle).key;
        ASSERT_EQ(LARK_PKCS11_DecryptData(handle, keyId, In(derReplace(each, {1, 0, 2, 2}, {})), nullptr), LARK_OK);
        EXPECT_EQ(sessionOf(handle).key, key);
    }

    const ByteString plain = openssl.bytes("cms -encrypt -binary -aes128 -in text -outform DER alice.pem");
    const ByteString relabelled = derReplace(plain, {1, 0, 1, 0, 2}, derAt(message, {1, 0, 1, 0, 2}));
    const int status = LARK_PKCS11_DecryptData(handle, keyId, In(relabelled), result);
    EXPECT_TRUE(status == LARK_ERR_BAD_ENVELOPED_DATA || result.view() != ByteView(kText)) << handle.error();
    ASSERT_EQ(LARK_PKCS11_DecryptData(handle, keyId, In(derReplace(relabelled, {1, 0, 2, 2}, {})), nullptr), LARK_OK);
    const ByteString decoy = sessionOf(handle).key;
    ASSERT_EQ(LARK_PKCS11_DecryptData(handle, keyId, In(plain), result), LARK_OK);
    EXPECT_EQ(decoy.size(), 16U);
    EXPECT_NE(decoy, sessionOf(handle).key);
}

// The decoy's secret is the key's own, so a block loads one key on every handle that opens it: a refused block as
// surely as a conformant one under a wrong key (RFC 3218, 2.3.2).
TEST_F(SoftToken, ABlockLoadsOneKeyOnEveryHandle) {
    useDecryptionKey();
    const ByteString message = openssl.bytes("cms -encrypt -binary -aes128 -in text -outform DER alice.pem");
    openssl.put("sixteen", "sixteen bytes!!!");
    std::vector<ByteString> blocks = forgedKeyBlocks();
    blocks.push_back(openssl.bytes("pkeyutl -encrypt -certin -inkey alice.pem -in sixteen"));
    blocks.push_back(kAboveModulus);
    const Handle second;
    ASSERT_EQ(LARK_MEDIA_Load(second, SoftHsm::kModule), LARK_OK);
    ASSERT_EQ(LARK_PKCS11_OpenSession(second, SoftHsm::kPin), LARK_OK) << second.error();
    for (const ByteString& block : blocks) {
        const ByteString detached =
            derReplace(derReplace(message, {1, 0, 1, 0, 3}, tlv(0x04, {block})), {1, 0, 2, 2}, {});
        ByteString loaded[2];
        for (const Handle* each : {&handle, &second}) {
            ASSERT_EQ(LARK_PKCS11_DecryptData(*each, keyId, In(detached), nullptr), LARK_OK) << each->error();
            loaded[each == &second] = sessionOf(*each).key;
        }
        ASSERT_EQ(loaded[0].size(), 16U);
        EXPECT_EQ(loaded[0], loaded[1]) << toHex(block).c_str();
    }
}

// A block of k octets with a leading 0 and the same block of k - 1 octets are one number to the token, so they load one
// key, whether the block is conformant or refused: the decoy is taken over the block as the token sees it.
TEST_F(SoftToken, BothSpellingsOfABlockLoadOneKey) {
    useDecryptionKey();
    const Identity& alice = TestPki::aliceKm();
    const ByteString message = openssl.bytes("cms -encrypt -binary -aes128 -in text -outform DER alice.pem");
    const ByteString detached = derReplace(message, {1, 0, 2, 2}, {});
    std::vector<ByteString> blocks;
    for (u32 i = 0; blocks.size() < 2; ++i) {
        Out block;
        ASSERT_EQ(LARK_CRYPT_AsymEncrypt(handle, LARK_KEY_PUBLIC, In(alice.certificate), In(noise(16, i)), block),
                  LARK_OK);
        if (block.view()[0] == 0) blocks.push_back(block.copy());
    }
    for (u32 i = 0; i < 4; ++i) blocks.push_back(ByteString::concat({hex("00"), noise(255, i)}));
    for (const ByteString& block : blocks) {
        ByteString loaded[2];
        for (const bool shortened : {false, true}) {
            const ByteView spelling = shortened ? block.view().from(1) : block.view();
            const ByteString envelope = derReplace(detached, {1, 0, 1, 0, 3}, tlv(0x04, {spelling}));
            ASSERT_EQ(LARK_PKCS11_DecryptData(handle, keyId, In(envelope), nullptr), LARK_OK) << handle.error();
            loaded[shortened] = sessionOf(handle).key;
        }
        EXPECT_EQ(loaded[0].size(), 16U);
        EXPECT_EQ(loaded[0], loaded[1]) << toHex(block).c_str();
    }
}

// A key that the token will not let sign has a decoy secret drawn for the handle. Where getrandom fails, that secret
// is not there: the call fails with LARK_ERR_RANDOM rather than go on under the decoy of an empty secret, which the
// forger can compute and encrypt his own text under; and the draw is made again at the next call.
TEST_F(SoftToken, WithoutRandomBytesNoForgedEnvelopeOpens) {
    useDecryptionKey();
    const ByteString message = openssl.bytes("cms -encrypt -binary -aes128 -in text -outform DER alice.pem");
    const ByteString iv = derContents(derAt(message, {1, 0, 2, 1, 1}));
    constexpr char kForgersText[] = "the forger's own text";
    openssl.put("forged", kForgersText);
    std::vector<ByteString> forged;
    for (u32 i = 0; i < 20; ++i) {
        const ByteString block = ByteString::concat({hex("01"), noise(255, i)});
        ByteString decoy;
        ASSERT_EQ(NvMac().GenerateMAC(alg::kHmacSha256, {}, block, decoy), 0);
        const ByteString content =
            openssl.bytes("enc -aes-128-cbc -in forged -K " + std::string(toHex(decoy.view().first(16)).text()) +
                          " -iv " + std::string(toHex(iv).text()));
        forged.push_back(
            derReplace(derReplace(message, {1, 0, 1, 0, 3}, tlv(0x04, {block})), {1, 0, 2, 2}, tlv(0x80, {content})));
    }
    const Handle fresh;
    ASSERT_EQ(LARK_MEDIA_Load(fresh, SoftHsm::kModule), LARK_OK);
    ASSERT_EQ(LARK_PKCS11_OpenSession(fresh, SoftHsm::kPin), LARK_OK) << fresh.error();
    std::vector<std::pair<int, ByteString>> withoutEntropy;
    std::thread([&] {
        denyEntropyToThisThread();
        for (const ByteString& envelope : forged) {
            Out plain;
            const int status = LARK_PKCS11_DecryptData(fresh, keyId, In(envelope), plain);
            withoutEntropy.emplace_back(status, plain.copy());
        }
    }).join();
    ASSERT_EQ(withoutEntropy.size(), forged.size());
    for (const auto& [status, plain] : withoutEntropy) {
        EXPECT_EQ(status, LARK_ERR_RANDOM);
        EXPECT_TRUE(plain.empty());
    }
    for (const ByteString& envelope : forged) {
        Out plain;
        const int status = LARK_PKCS11_DecryptData(fresh, keyId, In(envelope), plain);
        EXPECT_TRUE(status == LARK_OK || status == LARK_ERR_BAD_ENVELOPED_DATA) << fresh.error();
        EXPECT_NE(plain.view().text(), kForgersText);
    }
}

// Whatever a block holds, the token is sent the same calls under the same mechanism: raw RSA where it offers it, its
// own padding where not (RFC 3218, 2.3.2).
TEST_F(Relayed, EveryClassOfBlockIsSentTheSameCalls) {
    useDecryptionKey();
    const ByteString message = openssl.bytes("cms -encrypt -binary -aes128 -in text -outform DER alice.pem");
    std::vector<ByteString> blocks = forgedKeyBlocks();
    blocks.insert(blocks.begin(), derContents(derAt(message, {1, 0, 1, 0, 3})));
    blocks.push_back(kAboveModulus);
    std::vector<ck::CK_ULONG>& mechanisms = watchMechanisms();
    for (const bool raw : {true, false}) {
        relay->showsRawRsa = raw;
        ASSERT_EQ(LARK_PKCS11_OpenSession(handle, SoftHsm::kPin), LARK_OK) << handle.error();
        ASSERT_EQ(LARK_PKCS11_DecryptData(handle, keyId, In(message), result), LARK_OK) << handle.error();
        std::vector<std::string> first;
        for (const ByteString& block : blocks) {
            relay->calls.clear();
            mechanisms.clear();
            const int status = LARK_PKCS11_DecryptData(
                handle, keyId, In(derReplace(message, {1, 0, 1, 0, 3}, tlv(0x04, {block}))), result);
            EXPECT_TRUE(status == LARK_OK || status == LARK_ERR_BAD_ENVELOPED_DATA) << handle.error();
            if (first.empty()) first = relay->calls;
            EXPECT_EQ(relay->calls, first);
            EXPECT_THAT(mechanisms, ElementsAre(raw ? ck::CKM_RSA_X_509 : ck::CKM_RSA_PKCS));
        }
        EXPECT_THAT(first, Contains("C_Decrypt").Times(2));
    }
}

// Once the token has taken the key, whatever it answers a block with is a refusal, and the message goes on under the
// decoy: a module that calls bad padding a failure of the function, of the data or of the device says no more.
// Failures before that stay failures.
TEST_F(Relayed, AnyAnswerToABlockIsARefusal) {
    useDecryptionKey();
    const ByteString message = openssl.bytes("cms -encrypt -binary -aes128 -in text -outform DER alice.pem");
    const auto withBlock = [&](ByteView block) { return derReplace(message, {1, 0, 1, 0, 3}, tlv(0x04, {block})); };
    const std::vector<ByteString> forged = forgedKeyBlocks();
    constexpr ck::CK_RV kFunctionFailed = 0x06;
    constexpr ck::CK_RV kDataInvalid = 0x20;
    constexpr ck::CK_RV kDeviceError = 0x30;
    for (const bool raw : {true, false}) {
        for (const ck::CK_RV code : {ck::CKR_OK, kFunctionFailed, kDataInvalid, kDeviceError}) {
            relay->showsRawRsa = raw;
            relay->decryptRefusal = code;
            ASSERT_EQ(LARK_PKCS11_OpenSession(handle, SoftHsm::kPin), LARK_OK) << handle.error();
            // A conformant block under a wrong key, for the answer that every refused block must give.
            int status = LARK_PKCS11_DecryptData(handle, keyId, In(withBlock(forged[1])), result);
            if (status == LARK_OK) continue;  // opened to garbage: the next round takes another
            ASSERT_EQ(status, LARK_ERR_BAD_ENVELOPED_DATA) << handle.error();
            const std::string text = handle.error();
            for (const ByteString& block : {forged[0], kAboveModulus}) {
                status = LARK_PKCS11_DecryptData(handle, keyId, In(withBlock(block)), result);
                if (status == LARK_OK) {
                    EXPECT_NE(result, ByteView(kText));
                    continue;
                }
                EXPECT_EQ(status, LARK_ERR_BAD_ENVELOPED_DATA) << raw << ", " << code;
                EXPECT_EQ(handle.error(), text);
            }
        }
    }
    relay->refusals["C_DecryptInit"] = kDeviceError;
    EXPECT_EQ(LARK_PKCS11_DecryptData(handle, keyId, In(message), result), LARK_ERR_DECRYPT);
    EXPECT_THAT(handle.error(), HasSubstr("fnc=C_DecryptInit"));
}

// Without raw RSA the token's own OAEP opens the block, under the envelope's hashes; SoftHSM's takes SHA-1 alone, and
// refuses the mechanism for SHA-256 whatever the block.
TEST_F(Relayed, WithoutRawRsaTheTokensOwnPaddingDecides) {
    useDecryptionKey();
    relay->showsRawRsa = false;
    std::vector<ck::CK_ULONG>& mechanisms = watchMechanisms();
    const auto envelope = [&](const std::string& hash) {
        return openssl.bytes(
            "cms -encrypt -binary -aes128 -in text -outform DER -recip alice.pem -keyopt rsa_padding_mode:oaep "
            "-keyopt rsa_oaep_md:" +
            hash);
    };
    const ByteString message = envelope("sha1");
    ASSERT_EQ(LARK_PKCS11_DecryptData(handle, keyId, In(message), result), LARK_OK) << handle.error();
    EXPECT_EQ(result, ByteView(kText));
    EXPECT_THAT(mechanisms, ElementsAre(ck::CKM_RSA_PKCS_OAEP));
    EXPECT_EQ(LARK_PKCS11_DecryptData(handle, keyId, In(envelope("sha256")), result), LARK_ERR_DECRYPT);
    EXPECT_THAT(handle.error(), HasSubstr("fnc=C_DecryptInit"));
    ASSERT_EQ(LARK_PKCS11_DecryptData(handle, keyId, In(message), result), LARK_OK) << handle.error();
}

TEST_F(SoftToken, PassesTheInitialisationArgumentOn) {
    unsigned slots[LARK_PKCS11_MAX_SLOTS];
    unsigned count = 0;
    ASSERT_EQ(LARK_PKCS11_SetInitArgs(handle, 1), LARK_OK);
    EXPECT_EQ(LARK_PKCS11_GetSlotList(handle, slots, &count), LARK_ERR_CRYPTOKI_INIT);
    EXPECT_THAT(handle.error(),
                HasSubstr("fnc=C_Initialize, err=Cryptoki 초기화에 실패하였습니다. (CKR_ARGUMENTS_BAD[0x7])"));
    ASSERT_EQ(LARK_PKCS11_SetInitArgs(handle, 0), LARK_OK);
    ASSERT_EQ(LARK_PKCS11_GetSlotList(handle, slots, &count), LARK_OK);
    ASSERT_EQ(LARK_PKCS11_OpenSessionWithSlotID(handle, slots[0], SoftHsm::kPin, 0), LARK_OK);
    EXPECT_EQ(LARK_PKCS11_ReadCert(handle, keyId, result), LARK_OK);
}

TEST_F(SoftToken, ALoginDoesNotOutliveItsSession) {
    unsigned slots[LARK_PKCS11_MAX_SLOTS];
    unsigned count = 0;
    ASSERT_EQ(LARK_PKCS11_GetSlotList(handle, slots, &count), LARK_OK);
    LarkTokenInfo info;
    ASSERT_EQ(LARK_PKCS11_GetTokenInfo(handle, slots[0], &info), LARK_OK);
    EXPECT_THAT(info.label, testing::StartsWith("NorvaneToken "));
    EXPECT_EQ(LARK_PKCS11_OpenSessionWithSlotID(handle, slots[0], "wrong", 0), LARK_ERR_TOKEN_WRONG_PIN);
    EXPECT_EQ(LARK_PKCS11_Sign(handle, keyId, In(kText), result), LARK_ERR_TOKEN_NOT_LOGGED_IN);

    ASSERT_EQ(LARK_PKCS11_Login(handle, SoftHsm::kPin), LARK_OK);
    ASSERT_EQ(LARK_PKCS11_ChangePIN(handle, SoftHsm::kPin, "another-pin"), LARK_OK);
    ASSERT_EQ(LARK_PKCS11_Logout(handle), LARK_OK);
    EXPECT_EQ(LARK_PKCS11_Login(handle, SoftHsm::kPin), LARK_ERR_TOKEN_WRONG_PIN);
    EXPECT_EQ(LARK_PKCS11_CloseSession(handle), LARK_OK);
    EXPECT_EQ(LARK_PKCS11_CloseSession(handle), LARK_OK);
    EXPECT_EQ(LARK_PKCS11_ReadCert(handle, keyId, result), LARK_ERR_TOKEN_NO_SESSION);
}

}  // namespace
}  // namespace Halyard::test
