// The token exports on SoftHSM, with pkcs11-tool and openssl as witnesses.

#include <gmock/gmock.h>

#include <cstring>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "LarkApi/PKCS11/AttributeList.h"
#include "LarkApi/PKCS11/Cryptoki.h"
#include "NvCrypto/AlgorithmCodes.h"
#include "NvCrypto/NvHash.h"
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

    // An IV that is not one block (RFC 3565, 4.1), which OpenSSL refuses, is refused as bad padding is.
    const ByteString iv = derContents(derAt(message, {1, 0, 2, 1, 1}));
    for (const size_t size : {0, 15, 17, 32, 33, 64}) {
        const ByteString longer = ByteString::concat({iv, ByteString::zeros(64)});
        const ByteString badIv = derReplace(message, {1, 0, 2, 1, 1}, tlv(0x04, {longer.view().first(size)}));
        openssl.put("badiv", badIv);
        EXPECT_NE(openssl.tryRun("cms -decrypt -inform DER -in badiv -inkey alice.key").status, 0) << size;
        EXPECT_EQ(LARK_PKCS11_DecryptData(handle, keyId, In(badIv), result), LARK_ERR_BAD_ENVELOPED_DATA) << size;
        EXPECT_EQ(handle.error(), text) << size;
    }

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
TEST_F(Relayed, WithoutRandomBytesNoForgedEnvelopeOpens) {
    useDecryptionKey();
    constexpr ck::CK_RV kKeyFunctionNotPermitted = 0x68;
    relay->refusals["C_SignInit"] = kKeyFunctionNotPermitted;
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
    ASSERT_EQ(LARK_MEDIA_Load(fresh, relay->path()), LARK_OK);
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

// A certificate longer than the first buffer is read in one of the length that the token gives, by every export.
TEST_F(SoftToken, ACertificateOfAnySizeIsReadWhole) {
    const ByteString unit = tlv(0x31, {tlv(0x30, {derOid("2.5.4.11"), tlv(0x0C, {std::string(12000, 'u')})})});
    const ByteString large = derReplace(bob.certificate, {0, 5}, tlv(0x30, {unit}));
    ASSERT_GT(large.size(), 12000U);
    ASSERT_EQ(LARK_PKCS11_DeleteCertAndPriKey(handle, keyId), LARK_OK);
    ASSERT_EQ(LARK_PKCS11_WriteCertAndPriKey(handle, In(large), In(bob.key)), LARK_OK) << handle.error();
    ASSERT_EQ(LARK_PKCS11_ReadCert(handle, keyId, result), LARK_OK) << handle.error();
    EXPECT_EQ(result, large);
    unsigned type = 0;
    Out id;
    ASSERT_EQ(LARK_PKCS11_GetCertInfo(handle, 0, &type, result, id), LARK_OK) << handle.error();
    EXPECT_EQ(result.view().text(), "ou=" + std::string(12000, 'u'));
    EXPECT_EQ(id, keyId);
    ASSERT_EQ(LARK_PKCS11_Sign(handle, keyId, In(kText), result), LARK_OK) << handle.error();
    EXPECT_EQ(result, openssl.bytes("dgst -sha256 -sign bob.key text"));
    EXPECT_EQ(LARK_PKCS11_SignData(handle, keyId, In(kText), result), LARK_OK) << handle.error();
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

namespace Halyard::test {
namespace {

/// What a PIN table does with one handle.
enum class Act { Open, OpenWithoutPin, Login, Logout, ChangePin };

/// A token logs the whole process in at once, so every PIN is checked against the one that logged in: a wrong one is
/// refused on every handle whatever the login state, and leaves the handle's own login as it was; a right one works on
/// each, and the other handles go on.
TEST_F(SoftToken, EveryHandleHasItsPinChecked) {
    constexpr const char* kRight = SoftHsm::kPin;
    constexpr const char* kWrong = "user-pin-4712";
    constexpr const char* kNewPin = "user-pin-2024";
    const Handle second;
    const Handle third;
    ASSERT_EQ(LARK_MEDIA_Load(second, SoftHsm::kModule), LARK_OK);
    ASSERT_EQ(LARK_MEDIA_Load(third, SoftHsm::kModule), LARK_OK);
    const Handle* handles[] = {&handle, &second, &third};

    struct Step {
        const char* state;
        int who;
        Act act;
        const char* pin;
        int expected;
    };
    const Step steps[] = {
        {"nobody logged in", 0, Act::Logout, nullptr, LARK_OK},
        {"nobody logged in", 0, Act::Open, kWrong, LARK_ERR_TOKEN_WRONG_PIN},
        {"nobody logged in", 0, Act::Login, kWrong, LARK_ERR_TOKEN_WRONG_PIN},
        {"nobody logged in", 1, Act::Open, kWrong, LARK_ERR_TOKEN_WRONG_PIN},
        {"nobody logged in", 2, Act::OpenWithoutPin, nullptr, LARK_OK},
        {"nobody logged in", 2, Act::Login, kWrong, LARK_ERR_TOKEN_WRONG_PIN},
        {"the same handle", 0, Act::Login, kRight, LARK_OK},
        {"the same handle", 0, Act::Login, kWrong, LARK_ERR_TOKEN_WRONG_PIN},
        {"the same handle", 0, Act::Open, kRight, LARK_OK},
        {"the same handle", 0, Act::Open, kWrong, LARK_ERR_TOKEN_WRONG_PIN},
        {"the same handle", 0, Act::Login, kRight, LARK_OK},
        {"a second handle", 1, Act::Open, kWrong, LARK_ERR_TOKEN_WRONG_PIN},
        {"a second handle", 1, Act::Login, kWrong, LARK_ERR_TOKEN_WRONG_PIN},
        {"a second handle", 1, Act::Login, "", LARK_ERR_TOKEN_WRONG_PIN},
        {"a second handle", 1, Act::Open, kRight, LARK_OK},
        {"opened without PIN", 2, Act::Login, kWrong, LARK_ERR_TOKEN_WRONG_PIN},
        {"opened without PIN", 2, Act::Login, kRight, LARK_OK},
        {"opened without PIN", 2, Act::Login, kWrong, LARK_ERR_TOKEN_WRONG_PIN},
        {"opened without PIN", 2, Act::Login, kRight, LARK_OK},
        {"after logout", 1, Act::Logout, nullptr, LARK_OK},
        {"after logout", 0, Act::Login, kWrong, LARK_ERR_TOKEN_WRONG_PIN},
        {"after logout", 2, Act::Login, kWrong, LARK_ERR_TOKEN_WRONG_PIN},
        {"after logout", 2, Act::Login, kRight, LARK_OK},
        {"after logout", 0, Act::Login, kWrong, LARK_ERR_TOKEN_WRONG_PIN},
        {"after logout", 0, Act::Login, kRight, LARK_OK},
        {"after a new PIN", 0, Act::ChangePin, kNewPin, LARK_OK},
        {"after a new PIN", 1, Act::Login, kRight, LARK_ERR_TOKEN_WRONG_PIN},
        {"after a new PIN", 2, Act::Login, kRight, LARK_ERR_TOKEN_WRONG_PIN},
        {"after a new PIN", 1, Act::Login, kNewPin, LARK_OK},
        {"after a new PIN", 2, Act::Login, kNewPin, LARK_OK},
    };
    // Which handles have a session, and which a login that the token still keeps.
    bool open[] = {true, false, false};
    bool signs[] = {true, false, false};
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.state << ": handle " << step.who << ", step " << &step - steps);
        const Handle& who = *handles[step.who];
        int status = LARK_OK;
        switch (step.act) {
            case Act::Open: status = LARK_PKCS11_OpenSession(who, step.pin); break;
            case Act::OpenWithoutPin: status = LARK_PKCS11_OpenSession(who, nullptr); break;
            case Act::Login: status = LARK_PKCS11_Login(who, step.pin); break;
            case Act::Logout: status = LARK_PKCS11_Logout(who); break;
            case Act::ChangePin: status = LARK_PKCS11_ChangePIN(who, kRight, step.pin); break;
        }
        EXPECT_EQ(status, step.expected) << who.error();
        if (step.expected == LARK_ERR_TOKEN_WRONG_PIN) {
            EXPECT_THAT(who.error(), HasSubstr("PIN 번호가 틀렸습니다."));
        }
        if (step.act == Act::Open || step.act == Act::OpenWithoutPin) open[step.who] = true;
        if (step.act == Act::Logout) std::fill(std::begin(signs), std::end(signs), false);
        // A refused PIN leaves the handle's login as it was.
        if (step.pin && step.act != Act::ChangePin && status == LARK_OK) signs[step.who] = true;
        for (int each = 0; each < 3; ++each) {
            if (!open[each]) continue;
            const Handle& other = *handles[each];
            EXPECT_EQ(LARK_PKCS11_ReadCert(other, keyId, result), LARK_OK) << each << ": " << other.error();
            EXPECT_EQ(LARK_PKCS11_Sign(other, keyId, In(kText), result),
                      signs[each] ? LARK_OK : LARK_ERR_TOKEN_NOT_LOGGED_IN)
                << each << ": " << other.error();
            if (!signs[each]) {
                EXPECT_EQ(LARK_PKCS11_DeleteCertAndPriKey(other, keyId), LARK_ERR_TOKEN_NOT_LOGGED_IN) << each;
            }
        }
    }
}

/// The SoftHSM module, called by another part of the process than this library.
class ForeignLogin {
public:
    ForeignLogin() {
        if (!m_module.load(SoftHsm::kModule)) throw std::runtime_error("cannot load SoftHSM");
        ck::CK_SLOT_ID slots[8] = {};
        ck::CK_ULONG count = 8;
        call<ck::CK_C_INITIALIZE_ARGS*>("C_Initialize", nullptr);
        call<u8, ck::CK_SLOT_ID*, ck::CK_ULONG*>("C_GetSlotList", 1, slots, &count);
        call<ck::CK_SLOT_ID, ck::CK_ULONG, const void*, void (*)(), ck::CK_SESSION_HANDLE*>(
            "C_OpenSession", slots[0], ck::CKF_SERIAL_SESSION, nullptr, nullptr, &m_session);
    }
    ck::CK_RV login(const char* pin) {
        return call<ck::CK_SESSION_HANDLE, ck::CK_ULONG, const u8*, ck::CK_ULONG>(
            "C_Login", m_session, ck::CKU_USER, reinterpret_cast<const u8*>(pin), std::strlen(pin));
    }

private:
    template <class... Parameters, class... Arguments>
    ck::CK_RV call(const char* name, Arguments... arguments) {
        return m_module.symbol<ck::CK_RV (*)(Parameters...)>(name)(arguments...);
    }

    platform::Module m_module;
    ck::CK_SESSION_HANDLE m_session = 0;
};

/// A login that another part of the process made has no PIN to compare with: it is made anew while no other handle of
/// ours has a session, which the token then judges, and refused while one has.
TEST_F(SoftToken, ALoginThatIsNotOursIsMadeAnewOrRefused) {
    ASSERT_EQ(LARK_PKCS11_Logout(handle), LARK_OK);
    ForeignLogin foreign;
    ASSERT_EQ(foreign.login(SoftHsm::kPin), ck::CKR_OK);
    EXPECT_EQ(LARK_PKCS11_Login(handle, "wrong"), LARK_ERR_TOKEN_WRONG_PIN);
    ASSERT_EQ(foreign.login(SoftHsm::kPin), ck::CKR_OK) << "the token logged out, and checked the PIN";
    ASSERT_EQ(LARK_PKCS11_Login(handle, SoftHsm::kPin), LARK_OK) << handle.error();
    ASSERT_EQ(LARK_PKCS11_Sign(handle, keyId, In(kText), result), LARK_OK);

    const Handle second;
    ASSERT_EQ(LARK_MEDIA_Load(second, SoftHsm::kModule), LARK_OK);
    ASSERT_EQ(LARK_PKCS11_OpenSession(second, nullptr), LARK_OK) << second.error();
    ASSERT_EQ(LARK_PKCS11_Logout(handle), LARK_OK);
    ASSERT_EQ(foreign.login(SoftHsm::kPin), ck::CKR_OK);
    for (const char* pin : {"wrong", SoftHsm::kPin}) {
        EXPECT_EQ(LARK_PKCS11_Login(handle, pin), LARK_ERR_TOKEN_LOGIN);
        EXPECT_THAT(handle.error(), HasSubstr("PIN 번호를 확인할 수 없습니다"));
    }
    EXPECT_EQ(LARK_PKCS11_ReadCert(second, keyId, result), LARK_OK) << second.error();
}

}  // namespace
}  // namespace Halyard::test

namespace Halyard::test {
namespace {

/// Each object that pkcs11-tool lists, as "<kind> <label> <ID>", sorted.
std::vector<std::string> objectsOf(const SoftHsm& hsm) {
    std::vector<std::string> objects;
    std::istringstream listing(hsm.tool("--list-objects"));
    for (std::string line; std::getline(listing, line);) {
        const auto field = [&](const char* name) {
            const size_t at = line.find(name);
            if (at == std::string::npos || line[0] != ' ') return false;
            const size_t start = line.find_first_not_of(" '", at + std::strlen(name));
            std::string value = start == std::string::npos ? "" : line.substr(start);
            if (!value.empty() && value.back() == '\'') value.pop_back();
            objects.back() += ' ' + value;
            return true;
        };
        if (!line.empty() && line[0] != ' ' && line.find("bject") != std::string::npos) {
            objects.push_back(line.substr(0, line.find_first_of(";0123456789")));
        } else if (!objects.empty() && !field("label:")) {
            field("ID:");
        }
    }
    std::sort(objects.begin(), objects.end());
    return objects;
}

/// SoftHSM, reached by the test program itself, for objects that this library would never write.
class DirectSession {
public:
    DirectSession() {
        if (!m_module.load(SoftHsm::kModule)) throw std::runtime_error("cannot load SoftHSM");
        ck::CK_SLOT_ID slots[8] = {};
        ck::CK_ULONG count = 8;
        m_module.symbol<ck::CK_RV (*)(u8, ck::CK_SLOT_ID*, ck::CK_ULONG*)>("C_GetSlotList")(1, slots, &count);
        m_module.symbol<ck::CK_RV (*)(ck::CK_SLOT_ID, ck::CK_ULONG, const void*, void (*)(), ck::CK_SESSION_HANDLE*)>(
            "C_OpenSession")(slots[0], ck::CKF_SERIAL_SESSION | ck::CKF_RW_SESSION, nullptr, nullptr, &m_session);
    }
    ~DirectSession() { m_module.symbol<ck::CK_RV (*)(ck::CK_SESSION_HANDLE)>("C_CloseSession")(m_session); }
    ck::CK_RV create(AttributeList attributes) {
        ck::CK_OBJECT_HANDLE object = 0;
        return m_module
            .symbol<ck::CK_RV (*)(ck::CK_SESSION_HANDLE, ck::CK_ATTRIBUTE*, ck::CK_ULONG, ck::CK_OBJECT_HANDLE*)>(
                "C_CreateObject")(m_session, attributes.data(), attributes.size(), &object);
    }

private:
    platform::Module m_module;
    ck::CK_SESSION_HANDLE m_session = 0;
};

/// Through modules that misbehave as some in the field do, every export either does what it is asked or fails, and
/// never reads or destroys an object outside the key ID asked for; the session goes on afterwards.
TEST_F(Relayed, AMisbehavingModuleReachesNoObjectOutsideTheKeyId) {
    const Identity& alice = TestPki::alice();
    const ByteString aliceRandom = noise(20, 7);
    ASSERT_EQ(LARK_PKCS11_WriteCertAndPriKey(handle, In(alice.certificate), In(alice.keyWithRandom(aliceRandom))),
              LARK_OK)
        << handle.error();
    ByteString ids[2];
    for (unsigned index = 0; index < 2; ++index) {
        unsigned type = 0;
        ASSERT_EQ(LARK_PKCS11_GetCertInfo(handle, index, &type, result, keyId), LARK_OK);
        ids[result.view().text().find("Alice") != std::string_view::npos] = keyId.copy();
    }
    const ByteString bobId = ids[0];
    const ByteString aliceId = ids[1];
    const ByteString noneId = noise(20, 9);
    ASSERT_NE(bobId, aliceId);
    // A certificate, two keys and a random for each.
    ASSERT_EQ(objectsOf(hsm).size(), 8u);
    SoftHsmRelay& module = *relay;
    const auto honest = [&] {
        module.ignoredInSearches.clear();
        module.endlessSearch = module.signBufferTooSmall = false;
        module.signatureLength.reset();
        module.slotGrowth = 0;
    };
    const auto read = [&](ByteView id) { return LARK_PKCS11_ReadCert(handle, In(id), result); };
    const auto readRandom = [&](ByteView id) { return LARK_PKCS11_ReadRandomForVID(handle, In(id), result); };
    const auto erase = [&](ByteView id) { return LARK_PKCS11_DeleteCertAndPriKey(handle, In(id)); };
    const auto sign = [&](ByteView id) { return LARK_PKCS11_Sign(handle, In(id), In(kText), result); };
    const auto signData = [&](ByteView id) { return LARK_PKCS11_SignData(handle, In(id), In(kText), result); };
    const auto count = [&] {
        unsigned certs = 0;
        const int status = LARK_PKCS11_GetCertCnt(handle, &certs);
        return status != LARK_OK ? status : static_cast<int>(certs);
    };
    unsigned slots[LARK_PKCS11_MAX_SLOTS] = {};
    unsigned slotCount = 0;
    ASSERT_EQ(LARK_PKCS11_GetSlotList(handle, slots, &slotCount), LARK_OK);
    const unsigned honestSlots = slotCount;
    const auto listSlots = [&] {
        const int status = LARK_PKCS11_GetSlotList(handle, slots, &slotCount);
        return status != LARK_OK ? status : static_cast<int>(slotCount);
    };

    struct Row {
        const char* misbehaviour;
        std::function<void()> misbehave;
        const char* call;
        std::function<int()> run;
        int expected;
        /// The key ID whose objects are all gone afterwards; none where nothing may change.
        ByteView removed;
        /// What the call must deliver.
        ByteView delivered;
    };
    const auto ignoringId = [&] { module.ignoredInSearches = {ck::CKA_ID}; };
    const auto ignoringClass = [&] { module.ignoredInSearches = {ck::CKA_CLASS}; };
    const auto ignoringLabel = [&] { module.ignoredInSearches = {ck::CKA_LABEL}; };
    const auto endless = [&] { module.endlessSearch = true; };
    const auto duplicate = [&] {
        DirectSession direct;
        ASSERT_EQ(direct.create({{ck::CKA_CLASS, ck::CKO_CERTIFICATE},
                                 {ck::CKA_CERTIFICATE_TYPE, ck::CKC_X_509},
                                 {ck::CKA_TOKEN, true},
                                 {ck::CKA_VALUE, TestPki::rsa1024().certificate},
                                 {ck::CKA_SUBJECT, derAt(TestPki::rsa1024().certificate, {0, 5})},
                                 {ck::CKA_ID, bobId},
                                 {ck::CKA_LABEL, "SECOND_CERT"}}),
                  ck::CKR_OK);
    };
    const Row rows[] = {
        {"CKA_ID ignored", ignoringId, "ReadCert(none)", [&] { return read(noneId); }, LARK_ERR_TOKEN_NO_OBJECT},
        {"CKA_ID ignored",
         ignoringId,
         "ReadCert(Alice)",
         [&] { return read(aliceId); },
         LARK_OK,
         {},
         alice.certificate},
        {"CKA_ID ignored", ignoringId, "Sign(none)", [&] { return sign(noneId); }, LARK_ERR_TOKEN_NO_OBJECT},
        {"CKA_ID ignored", ignoringId, "SignData(none)", [&] { return signData(noneId); }, LARK_ERR_TOKEN_NO_OBJECT},
        {"CKA_ID ignored", ignoringId, "DeleteCertAndPriKey(none)", [&] { return erase(noneId); }, LARK_OK},
        {"CKA_ID ignored", ignoringId, "GetCertCnt", count, 2},
        {"CKA_CLASS ignored",
         ignoringClass,
         "ReadCert(Bob)",
         [&] { return read(bobId); },
         LARK_OK,
         {},
         bob.certificate},
        {"CKA_CLASS ignored", ignoringClass, "Sign(Bob)", [&] { return sign(bobId); }, LARK_OK},
        {"CKA_CLASS ignored", ignoringClass, "GetCertCnt", count, 2},
        {"CKA_LABEL ignored",
         ignoringLabel,
         "ReadRandomForVID(Alice)",
         [&] { return readRandom(aliceId); },
         LARK_OK,
         {},
         aliceRandom},
        {"CKA_LABEL ignored", ignoringLabel, "ReadRandomForVID(none)", [&] { return readRandom(noneId); },
         LARK_ERR_TOKEN_NO_OBJECT},
        {"endless search", endless, "ReadRandomForVID(Bob)", [&] { return readRandom(bobId); }, LARK_OK, {}, random},
        {"endless search", endless, "ReadRandomForVID(none)", [&] { return readRandom(noneId); },
         LARK_ERR_TOKEN_NO_OBJECT},
        {"endless search", endless, "ReadCert(Bob)", [&] { return read(bobId); }, LARK_OK, {}, bob.certificate},
        {"endless search", endless, "DeleteCertAndPriKey(none)", [&] { return erase(noneId); }, LARK_OK},
        {"endless search", endless, "GetCertCnt", count, 2},
        {"signature of 0 bytes", [&] { module.signatureLength = 0; }, "Sign(Bob)", [&] { return sign(bobId); },
         LARK_ERR_SIGN},
        {"signature of 255 bytes", [&] { module.signatureLength = 255; }, "Sign(Bob)", [&] { return sign(bobId); },
         LARK_ERR_SIGN},
        {"signature of 255 bytes", [&] { module.signatureLength = 255; }, "SignData(Bob)",
         [&] { return signData(bobId); }, LARK_ERR_SIGN},
        {"buffer too small forever", [&] { module.signBufferTooSmall = true; }, "Sign(Bob)",
         [&] { return sign(bobId); }, LARK_ERR_SIGN},
        {"buffer too small forever", [&] { module.signBufferTooSmall = true; }, "SignData(Bob)",
         [&] { return signData(bobId); }, LARK_ERR_SIGN},
        {"CKA_ID ignored", ignoringId, "DeleteCertAndPriKey(Alice)", [&] { return erase(aliceId); }, LARK_OK, aliceId},
        {"duplicate IDs", duplicate, "ReadCert(Bob)", [&] { return read(bobId); }, LARK_ERR_TOKEN_FIND},
        {"duplicate IDs", [] {}, "Sign(Bob)", [&] { return sign(bobId); }, LARK_ERR_TOKEN_FIND},
        {"duplicate IDs", [] {}, "DeleteCertAndPriKey(Bob)", [&] { return erase(bobId); }, LARK_OK, bobId},
        {"slot list growing once", [&] { module.slotGrowth = 1; }, "GetSlotList", listSlots,
         static_cast<int>(honestSlots)},
        {"slot list growing forever", [&] { module.slotGrowth = 1000; }, "GetSlotList", listSlots,
         LARK_ERR_TOKEN_SLOT_LIST},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.misbehaviour << ": " << row.call);
        honest();
        ASSERT_EQ(LARK_PKCS11_OpenSession(handle, SoftHsm::kPin), LARK_OK) << handle.error();
        row.misbehave();
        std::vector<std::string> expected = objectsOf(hsm);
        if (!row.removed.empty()) {
            const std::string id = toHex(row.removed).c_str();
            std::erase_if(expected, [&](const std::string& object) { return object.find(id) != std::string::npos; });
        }
        module.calls.clear();
        const int status = row.run();
        const std::vector<std::string> calls = module.calls;
        honest();
        EXPECT_EQ(status, row.expected) << handle.error();
        if (!row.delivered.empty()) {
            EXPECT_EQ(result, row.delivered);
        }
        EXPECT_EQ(objectsOf(hsm), expected);
        // Every search ended, after a bounded number of handles.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "C_FindObjectsInit"),
                  std::count(calls.begin(), calls.end(), "C_FindObjectsFinal"));
        EXPECT_LE(std::count(calls.begin(), calls.end(), "C_FindObjects"),
                  10 * std::count(calls.begin(), calls.end(), "C_FindObjectsInit"));
        // The session goes on.
        if (std::string_view(row.call) != "GetSlotList") {
            EXPECT_GE(count(), 0) << handle.error();
        }
    }
    EXPECT_EQ(LARK_PKCS11_OpenSession(handle, SoftHsm::kPin), LARK_OK) << handle.error();
    EXPECT_EQ(count(), 0);
}

}  // namespace
}  // namespace Halyard::test

namespace Halyard::test {
namespace {

/// The comparison with the PIN that logged in counts nothing on the token: after a few PINs in a row that it refused,
/// the token judges again, by a new login where no other handle of ours has a session, else not at all; a right PIN
/// and a wrong one are refused alike then, until a logout.
TEST_F(SoftToken, AfterAFewWrongPinsTheTokenJudgesAgain) {
    constexpr int kAnswered = 5;
    const auto guess = [&](const Handle& who, int times) {
        for (int each = 0; each < times; ++each) {
            EXPECT_EQ(LARK_PKCS11_Login(who, "user-pin-4712"), LARK_ERR_TOKEN_WRONG_PIN) << who.error();
        }
        EXPECT_EQ(LARK_PKCS11_Sign(who, keyId, In(kText), result), LARK_OK) << "the login lasts";
    };
    guess(handle, kAnswered - 1);
    ASSERT_EQ(LARK_PKCS11_Login(handle, SoftHsm::kPin), LARK_OK) << "a right PIN starts the count anew";
    guess(handle, kAnswered);
    // Alone on the token, the handle logs out and the token judges.
    EXPECT_EQ(LARK_PKCS11_Login(handle, "user-pin-4712"), LARK_ERR_TOKEN_WRONG_PIN);
    EXPECT_EQ(LARK_PKCS11_Sign(handle, keyId, In(kText), result), LARK_ERR_TOKEN_NOT_LOGGED_IN);
    ASSERT_EQ(LARK_PKCS11_Login(handle, SoftHsm::kPin), LARK_OK) << handle.error();

    const Handle second;
    ASSERT_EQ(LARK_MEDIA_Load(second, SoftHsm::kModule), LARK_OK);
    ASSERT_EQ(LARK_PKCS11_OpenSession(second, nullptr), LARK_OK) << second.error();
    guess(handle, kAnswered);
    for (const Handle* who : {&handle, &second}) {
        for (const char* pin : {"user-pin-4712", SoftHsm::kPin}) {
            EXPECT_EQ(LARK_PKCS11_Login(*who, pin), LARK_ERR_TOKEN_LOGIN);
            EXPECT_THAT(who->error(), HasSubstr("토큰에서 다시 확인해야 합니다"));
        }
    }
    EXPECT_EQ(LARK_PKCS11_Sign(handle, keyId, In(kText), result), LARK_OK) << "nobody was logged out";
    ASSERT_EQ(LARK_PKCS11_Logout(handle), LARK_OK);
    EXPECT_EQ(LARK_PKCS11_Login(second, "user-pin-4712"), LARK_ERR_TOKEN_WRONG_PIN);
    EXPECT_EQ(LARK_PKCS11_Login(second, SoftHsm::kPin), LARK_OK) << second.error();
}

/// What a stranger plants without the PIN, with pkcs11-tool in a session that never logs in: a public key, a
/// certificate or a random under the key ID of the signing or the key-management pair, beside the holder's own object
/// of the kind or in its place. No export takes it for the holder's.
TEST_F(SoftToken, WhatAStrangerPlantsIsNotTheHolders) {
    const Identity& mallory = TestPki::alice();
    openssl.putIdentity("mallory", mallory);
    const ByteString forged = openssl.bytes("dgst -sha256 -sign mallory.key text");
    const ByteString genuine = openssl.bytes("dgst -sha256 -sign bob.key text");
    const ByteString signId = keyId.copy();
    useDecryptionKey();
    const ByteString kmId = keyId.copy();
    ASSERT_EQ(LARK_PKCS11_WriteCertAndPriKey(handle, In(bob.certificate), In(bob.keyWithRandom(random))), LARK_OK);
    const auto hexOf = [](ByteView id) { return std::string(toHex(id).c_str()); };
    const auto randomLabel = [&] { return "R4VID=" + hexOf(signId); };

    enum class Kind { PublicKey, Certificate, Random };
    struct Row {
        const char* what;
        Kind kind;
        bool keyManagement;
        bool alone;  ///< the holder's own object of the kind is deleted first
    };
    const Row rows[] = {
        {"a public key beside the signing one", Kind::PublicKey, false, false},
        {"a public key in the place of the signing one", Kind::PublicKey, false, true},
        {"a public key beside the key-management one", Kind::PublicKey, true, false},
        {"a public key in the place of the key-management one", Kind::PublicKey, true, true},
        {"a certificate beside the signing one", Kind::Certificate, false, false},
        {"a certificate in the place of the signing one", Kind::Certificate, false, true},
        {"a random beside the holder's", Kind::Random, false, false},
        {"a random in the place of the holder's", Kind::Random, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ByteView id = row.keyManagement ? kmId.view() : signId.view();
        const std::vector<std::string> before = objectsOf(hsm);
        const char* type = row.kind == Kind::PublicKey ? "pubkey" : row.kind == Kind::Certificate ? "cert" : "data";
        const std::string where = row.kind == Kind::Random ? "--label " + randomLabel() : "--id " + hexOf(id);
        if (row.alone) hsm.tool(std::string("--delete-object --type ") + type + ' ' + where);
        const ByteString planted = row.kind == Kind::PublicKey     ? mallory.publicKey()
                                   : row.kind == Kind::Certificate ? mallory.certificate
                                                                   : ByteString("planted random");
        hsm.put("planted", planted);
        runCommand(std::string("pkcs11-tool --module ") + SoftHsm::kModule + " --write-object planted --type " + type +
                       ' ' + where + (row.kind == Kind::Random ? "" : " --label PLANTED"),
                   hsm.path());
        const std::vector<std::string> after = objectsOf(hsm);
        EXPECT_EQ(after.size(), before.size() + (row.alone ? 0 : 1)) << testing::PrintToString(after);

        switch (row.kind) {
            case Kind::PublicKey:
                if (row.keyManagement) {
                    const int status = LARK_PKCS11_Encrypt(handle, In(id), In(kText), result);
                    EXPECT_NE(status, LARK_OK) << "encrypted to the planted key";
                    if (!row.alone) {
                        EXPECT_EQ(status, LARK_ERR_TOKEN_FIND);
                    }
                } else {
                    const int status = LARK_PKCS11_Verify(handle, In(id), In(kText), In(forged));
                    EXPECT_NE(status, LARK_OK) << "the planted key verified";
                    if (!row.alone) {
                        EXPECT_EQ(status, LARK_ERR_TOKEN_FIND);
                        EXPECT_EQ(LARK_PKCS11_Verify(handle, In(id), In(kText), In(genuine)), LARK_ERR_TOKEN_FIND);
                    }
                }
                break;
            case Kind::Certificate:
                EXPECT_EQ(LARK_PKCS11_ReadCert(handle, In(id), result),
                          row.alone ? LARK_ERR_TOKEN_NO_OBJECT : LARK_ERR_TOKEN_FIND);
                if (LARK_PKCS11_SignData(handle, In(id), In(kText), result) == LARK_OK) {
                    EXPECT_EQ(result.copy().find(mallory.certificate), -1) << "the message names the stranger";
                }
                if (row.alone) {
                    // Nor does it take the key ID from the holder, who imports the pair again.
                    for (const char* kind : {"privkey", "pubkey"}) {
                        hsm.tool(std::string("--delete-object --type ") + kind + " --id " + hexOf(id));
                    }
                    EXPECT_EQ(LARK_PKCS11_WriteCertAndPriKey(handle, In(bob.certificate), In(bob.key)), LARK_OK)
                        << handle.error();
                    EXPECT_EQ(LARK_PKCS11_ReadCert(handle, In(id), result), LARK_OK) << handle.error();
                    EXPECT_EQ(result, bob.certificate);
                }
                break;
            case Kind::Random: {
                const int status = LARK_PKCS11_ReadRandomForVID(handle, In(id), result);
                EXPECT_EQ(status, row.alone ? LARK_ERR_TOKEN_NO_OBJECT : LARK_OK) << handle.error();
                if (status == LARK_OK) {
                    EXPECT_EQ(result, random);
                }
                break;
            }
        }
        // Deleting the key ID takes the planted object too; the pair comes back as it was.
        ASSERT_EQ(LARK_PKCS11_DeleteCertAndPriKey(handle, In(id)), LARK_OK) << handle.error();
        const Identity& holder = row.keyManagement ? TestPki::aliceKm() : bob;
        ASSERT_EQ(LARK_PKCS11_WriteCertAndPriKey(handle, In(holder.certificate),
                                                 In(row.keyManagement ? holder.key : bob.keyWithRandom(random))),
                  LARK_OK)
            << handle.error();
        EXPECT_EQ(objectsOf(hsm), before);
    }
    // The pairs themselves still work.
    ASSERT_EQ(LARK_PKCS11_Sign(handle, In(signId), In(kText), result), LARK_OK);
    EXPECT_EQ(result, genuine);
    EXPECT_EQ(LARK_PKCS11_Verify(handle, In(signId), In(kText), In(genuine)), LARK_OK);
    ASSERT_EQ(LARK_PKCS11_Encrypt(handle, In(kmId), In(kText), result), LARK_OK);
    openssl.put("secret", result);
    EXPECT_EQ(openssl.run("pkeyutl -decrypt -inkey alice.key -in secret"), kText);
}

/// A stranger without the PIN may delete the holder's public objects as well as create its own (pkcs11-tool in a
/// session that never logs in), and may make a private key that anyone can read: with the stranger's public key and
/// certificate in the place of the holder's, and such a key beside the holder's, the key ID still means the holder's
/// key. Logged in, nothing of the stranger's is used; without the login, no public key under the key ID is.
void refuseTheStrangersPair(const Handle& handle, const SoftHsm& hsm, const OpenSsl& openssl, Out& keyId, Out& result) {
    const Identity& mallory = TestPki::alice();
    openssl.putIdentity("mallory", mallory);
    const ByteString forged = openssl.bytes("dgst -sha256 -sign mallory.key text");
    const ByteString withoutCertificate = openssl.bytes("dgst -sha1 -sign bob.key text");
    const ByteString modulus = hex(openssl.run("rsa -in mallory.key -noout -modulus").substr(std::strlen("Modulus=")));
    const std::string id = toHex(keyId.view()).c_str();
    const auto stranger = [&](const std::string& arguments) {
        runCommand(std::string("pkcs11-tool --module ") + SoftHsm::kModule + ' ' + arguments, hsm.path());
    };
    const std::vector<std::string> before = objectsOf(hsm);
    stranger("--delete-object --type cert --id " + id);
    stranger("--delete-object --type pubkey --id " + id);
    hsm.put("cert", mallory.certificate);
    hsm.put("key", mallory.publicKey());
    stranger("--write-object cert --type cert --label PLANTED --id " + id);
    stranger("--write-object key --type pubkey --label PLANTED --id " + id);
    const std::vector<std::string> replaced = objectsOf(hsm);
    EXPECT_EQ(replaced.size(), before.size());
    EXPECT_NE(replaced, before);

    const auto refused = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(LARK_PKCS11_Verify(handle, keyId, In(kText), In(forged)), LARK_ERR_TOKEN_NO_OBJECT);
        EXPECT_EQ(LARK_PKCS11_ReadCert(handle, keyId, result), LARK_ERR_TOKEN_NO_OBJECT);
        EXPECT_EQ(LARK_PKCS11_SignData(handle, keyId, In(kText), result), LARK_ERR_TOKEN_NO_OBJECT);
        ASSERT_EQ(LARK_PKCS11_Logout(handle), LARK_OK);
        EXPECT_EQ(LARK_PKCS11_Verify(handle, keyId, In(kText), In(forged)), LARK_ERR_TOKEN_NOT_LOGGED_IN);
        EXPECT_EQ(LARK_PKCS11_Encrypt(handle, keyId, In(kText), result), LARK_ERR_TOKEN_NOT_LOGGED_IN);
        ASSERT_EQ(LARK_PKCS11_Login(handle, SoftHsm::kPin), LARK_OK);
        // The holder's key signs, with the hash of a key ID without a certificate: the stranger's chooses none.
        EXPECT_EQ(LARK_PKCS11_Sign(handle, keyId, In(kText), result), LARK_OK) << handle.error();
        EXPECT_EQ(result, withoutCertificate);
    };
    refused("the stranger's public key and certificate in the place of the holder's");
    DirectSession direct;
    ASSERT_EQ(direct.create({{ck::CKA_CLASS, ck::CKO_PRIVATE_KEY},
                             {ck::CKA_KEY_TYPE, ck::CKK_RSA},
                             {ck::CKA_TOKEN, true},
                             {ck::CKA_PRIVATE, false},
                             {ck::CKA_SIGN, true},
                             {ck::CKA_ID, keyId.view()},
                             {ck::CKA_LABEL, ByteView("PLANTED")},
                             {ck::CKA_MODULUS, modulus},
                             {ck::CKA_PUBLIC_EXPONENT, hex("010001")},
                             {ck::CKA_PRIVATE_EXPONENT, hex("03")}}),
              ck::CKR_OK);
    EXPECT_EQ(objectsOf(hsm).size(), before.size() + 1);
    refused("and a private key that anyone may read beside the holder's");
}

TEST_F(SoftToken, APublicKeyIsTheKeyIdsOnlyByItsPrivateKey) {
    refuseTheStrangersPair(handle, hsm, openssl, keyId, result);
}

/// The same through a module that passes over CKA_PRIVATE in its searches and lists every private key.
TEST_F(Relayed, APublicKeyIsTheKeyIdsOnlyByItsPrivateKeyWhereSearchesListEveryKey) {
    relay->ignoredInSearches = {ck::CKA_PRIVATE};
    refuseTheStrangersPair(handle, hsm, openssl, keyId, result);
}

/// One token on two roads, the test module and SoftHSM itself: a login of ours on one is a login of ours on the other,
/// which no PIN on the other ends, and a new PIN set on one is the only PIN on the other.
TEST_F(Relayed, OneTokenOnTwoRoadsIsOneToken) {
    const Handle direct;
    ASSERT_EQ(LARK_MEDIA_Load(direct, SoftHsm::kModule), LARK_OK);
    for (const char* pin : {"user-pin-4712", SoftHsm::kPin}) {
        EXPECT_EQ(LARK_PKCS11_OpenSession(direct, pin), LARK_ERR_TOKEN_LOGIN);
        EXPECT_THAT(direct.error(), HasSubstr("PIN 번호를 확인할 수 없습니다"));
        EXPECT_EQ(LARK_PKCS11_Sign(handle, keyId, In(kText), result), LARK_OK) << "the login lasts";
    }
    // Alone on the token, a handle lets the token judge; a new PIN is the only one on either road.
    ASSERT_EQ(LARK_PKCS11_Logout(handle), LARK_OK);
    ASSERT_EQ(LARK_PKCS11_Login(direct, SoftHsm::kPin), LARK_OK) << direct.error();
    ASSERT_EQ(LARK_PKCS11_ChangePIN(direct, SoftHsm::kPin, "user-pin-2024"), LARK_OK) << direct.error();
    for (const char* pin : {SoftHsm::kPin, "user-pin-2024"}) {
        EXPECT_EQ(LARK_PKCS11_Login(handle, pin), LARK_ERR_TOKEN_LOGIN);
    }
    ASSERT_EQ(LARK_PKCS11_Logout(direct), LARK_OK);
    EXPECT_EQ(LARK_PKCS11_Login(handle, SoftHsm::kPin), LARK_ERR_TOKEN_WRONG_PIN);
    EXPECT_EQ(LARK_PKCS11_Login(handle, "user-pin-2024"), LARK_OK) << handle.error();
    EXPECT_EQ(LARK_PKCS11_Sign(handle, keyId, In(kText), result), LARK_OK) << handle.error();
}

/// A road whose token cannot be told, as its token info fails or names another serial number, may lead to the same
/// token as the others: a PIN given on it ends no login on another road, and is refused as one that cannot be checked.
TEST_F(Relayed, ARoadWhoseTokenCannotBeToldCountsAsTheSameToken) {
    ASSERT_EQ(LARK_PKCS11_Logout(handle), LARK_OK);
    const Handle direct;
    ASSERT_EQ(LARK_MEDIA_Load(direct, SoftHsm::kModule), LARK_OK);
    ASSERT_EQ(LARK_PKCS11_OpenSession(direct, SoftHsm::kPin), LARK_OK) << direct.error();
    struct Row {
        const char* what;
        std::function<void()> steer;
    };
    const Row rows[] = {
        {"its token info fails", [&] { relay->refusals["C_GetTokenInfo"] = 0x6; }},
        {"it names another serial number",
         [&] {
             relay->refusals.clear();
             relay->tamper = [](const std::string& function, const Word* arguments) {
                 if (function == "C_GetTokenInfo")
                     reinterpret_cast<ck::CK_TOKEN_INFO*>(arguments[1])->serialNumber[0] ^= 1;
             };
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.steer();
        for (const char* pin : {"user-pin-4712", SoftHsm::kPin}) {
            EXPECT_EQ(LARK_PKCS11_Login(handle, pin), LARK_ERR_TOKEN_LOGIN) << handle.error();
            EXPECT_EQ(LARK_PKCS11_Sign(direct, keyId, In(kText), result), LARK_OK) << "the login lasts";
            EXPECT_EQ(LARK_PKCS11_Sign(handle, keyId, In(kText), result), LARK_ERR_TOKEN_NOT_LOGGED_IN);
        }
    }
}

/// HMAC hashes a key of over 64 bytes first: a PIN that long and the digest of it are two PINs all the same.
TEST_F(SoftToken, ALongPinAndItsDigestAreTwoPins) {
    std::string pin(100, 'p');
    ByteString digest;
    // A digest without a zero byte, which a C string could not carry.
    for (char& last = pin.back();; ++last) {
        NvHash().DigestData(alg::kSha256, ByteView(pin), digest);
        if (std::find(digest.begin(), digest.end(), 0) == digest.end()) break;
    }
    const std::string digestPin(digest.view().text());
    ASSERT_EQ(LARK_PKCS11_ChangePIN(handle, SoftHsm::kPin, pin.c_str()), LARK_OK) << handle.error();
    const Handle second;
    ASSERT_EQ(LARK_MEDIA_Load(second, SoftHsm::kModule), LARK_OK);
    ASSERT_EQ(LARK_PKCS11_OpenSession(second, nullptr), LARK_OK) << second.error();
    EXPECT_EQ(LARK_PKCS11_Login(second, digestPin.c_str()), LARK_ERR_TOKEN_WRONG_PIN);
    EXPECT_EQ(LARK_PKCS11_Sign(second, keyId, In(kText), result), LARK_ERR_TOKEN_NOT_LOGGED_IN);
    EXPECT_EQ(LARK_PKCS11_Login(second, pin.c_str()), LARK_OK) << second.error();
    EXPECT_EQ(LARK_PKCS11_Sign(second, keyId, In(kText), result), LARK_OK) << second.error();
}

/// In one thread: a handle that never logged in ends its own session, and no other handle's, whichever way it lets
/// the token go.
TEST_F(SoftToken, AHandleEndsOnlyItsOwnSession) {
    struct Row {
        const char* what;
        std::function<int(LarkApiContext*&)> end;
    };
    const Row rows[] = {
        {"LARK_PKCS11_CloseSession", [](LarkApiContext*& ctx) { return LARK_PKCS11_CloseSession(ctx); }},
        {"LARK_PKCS11_GetSlotList",
         [](LarkApiContext*& ctx) {
             unsigned slots[LARK_PKCS11_MAX_SLOTS];
             unsigned count = 0;
             return LARK_PKCS11_GetSlotList(ctx, slots, &count);
         }},
        {"LARK_MEDIA_Unload", [](LarkApiContext*& ctx) { return LARK_MEDIA_Unload(ctx); }},
        {"LARK_API_Finish", [](LarkApiContext*& ctx) { return LARK_API_Finish(&ctx); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const TempDir workDir;
        LarkApiContext* other = nullptr;
        ASSERT_EQ(LARK_API_Init(&other, workDir.path().c_str()), LARK_OK);
        ASSERT_EQ(LARK_MEDIA_Load(other, SoftHsm::kModule), LARK_OK);
        ASSERT_EQ(LARK_PKCS11_OpenSession(other, nullptr), LARK_OK);
        ASSERT_EQ(LARK_PKCS11_ReadCert(other, keyId, result), LARK_OK);
        EXPECT_EQ(row.end(other), LARK_OK);
        EXPECT_EQ(LARK_PKCS11_Sign(handle, keyId, In(kText), result), LARK_OK) << handle.error();
        EXPECT_EQ(LARK_PKCS11_ReadCert(handle, keyId, result), LARK_OK) << handle.error();
        if (other) LARK_API_Finish(&other);
    }
}

}  // namespace
}  // namespace Halyard::test
