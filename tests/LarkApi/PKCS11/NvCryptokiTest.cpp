/*
 * Drives NvCryptoki against TestToken, a token in memory whose stored objects, call log and
 * answers the tests can inspect and change. Most tests use a Session, which opens a slot and logs
 * in. `refusals` makes a function fail by name, `refusedCalls` makes the call at one index of the
 * log fail, and `tamper` sees or alters a call's arguments. Between them they check what is
 * stored, which calls are sent and what remains after a failure. The tests of TokenLogins need no
 * device: they use the process-wide table of logins directly, and so have to clear up their
 * entries.
 */
#include <gmock/gmock.h>

#include <atomic>
#include <map>
#include <thread>

#include "LarkApi/PKCS11/NvCryptoki.h"
#include "LarkApi/media/ModuleKind.h"
#include "NvCrypto/NvEncrypt.h"
#include "NvCrypto/NvHash.h"
#include "NvProcess/keys/PPublicKey.h"
#include "support/Api.h"
#include "support/Der.h"
#include "support/TestCard.h"
#include "support/TestToken.h"

namespace Halyard::test {
namespace {

using namespace ck;
using testing::Contains;
using testing::ElementsAre;
using testing::Not;
using enum TokenKeyUsage;

constexpr CK_RV kDeviceError = 0x30;

/// A user who is logged in.
struct Session {
    // Kept apart from the fixture so that a test can also make a fresh device and login for each
    // round of a loop.
    Session() { open(); }

    void open() {
        EXPECT_EQ(token.openSession(TestToken::kSlot), LARK_OK);
        EXPECT_EQ(token.login(TestToken::kPin), LARK_OK);
    }
    /// Gives the key ID.
    ByteString import(const Identity& identity) {
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that gives one. The text "random" is what later tests expect to read back.
        EXPECT_EQ(token.writeCertAndPriKey(identity.certificate, identity.keyWithRandom("random")), LARK_OK);
        return token.m_bsKeyID;
    }
    std::string error() const { return std::string(token.errorText().text()); }

    // Must come before `token`, whose initialiser takes its module. It is therefore also destroyed
    // after `token`.
    TestToken device;
    NvCryptoki token{device.module()};
    ByteString out;
    u32 slots[LARK_PKCS11_MAX_SLOTS] = {};
    u32 count = 0;
};

class Cryptoki : public testing::Test, protected Session {};

TEST(CryptokiModule, MustBeLoadedAndHaveTheFunctions) {
    // A module that is not loaded and one that is loaded but is no PKCS #11 module get different
    // statuses. The constructor reports neither: the first call does.
    const platform::Module none;
    EXPECT_EQ(NvCryptoki(none).login("pin"), LARK_ERR_MODULE_NOT_LOADED);
    const TestCard card;
    NvCryptoki token(card.module());
    EXPECT_EQ(token.openSession(0), LARK_ERR_MODULE_NO_FUNCTION);
    EXPECT_TRUE(token.errorText().text().starts_with("함수 C_Initialize()의 포인터 획득 실패"));
}

TEST(CryptokiModule, IsLoggedOutAndFinalisedBeforeAHandleReleasesIt) {
    TestToken device;
    // The two ways to let a module go: an explicit unload, and the destruction of a handle that
    // still holds it.
    for (const bool unload : {true, false}) {
        {
            Handle handle;
            LarkApiContext& ctx = *handle;
            ASSERT_EQ(LARK_MEDIA_Load(handle, device.path()), LARK_OK);
            ctx.pCryptoki = std::make_unique<NvCryptoki>(ctx.hModule);
            ASSERT_EQ(ctx.pCryptoki->openSession(TestToken::kSlot), LARK_OK);
            ASSERT_EQ(ctx.pCryptoki->login(TestToken::kPin), LARK_OK);
            // A refused logout must not keep the session from being closed or the module from
            // being finalised.
            device.refusals["C_Logout"] = kDeviceError;
            device.calls.clear();
            if (unload) {
                EXPECT_EQ(LARK_MEDIA_Unload(handle), LARK_OK);
                EXPECT_FALSE(ctx.pCryptoki);
            }
        }
        // Checked after the handle is gone, so in the unload round its destructor must not have
        // sent a second set of calls.
        EXPECT_THAT(device.calls, ElementsAre("C_Logout", "C_CloseSession", "C_Finalize"));
    }
}

TEST_F(Cryptoki, NamesTheModulesResult) {
    device.refusals["C_Logout"] = 0xE0;
    EXPECT_EQ(token.closeSession(), LARK_ERR_TOKEN_LOGOUT);
    EXPECT_EQ(error(), "fnc=C_Logout, err=로그 아웃하는데 실패하였습니다. (CKR_TOKEN_NOT_PRESENT[0xe0])");
    // A code without a name is shown as (null). That this code appears at all shows that the
    // refused closeSession above left the user logged in, since C_Logout was sent again.
    device.refusals["C_Logout"] = 0x101;
    EXPECT_EQ(token.logout(), LARK_ERR_TOKEN_LOGOUT);
    EXPECT_THAT(error(), testing::EndsWith("((null)[0x101])"));
    EXPECT_EQ(token.changePIN("wrong", "new"), LARK_ERR_TOKEN_WRONG_PIN);
    EXPECT_EQ(error(), "PIN 번호가 틀렸습니다.");
}

TEST_F(Cryptoki, AFailedSlotListEndsTheSession) {
    // One slot more than the caller's array of five can take.
    device.slots = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(token.getSlotList(slots, count), LARK_ERR_TOKEN_SLOT_LIST);
    EXPECT_EQ(error(), "slot(6) is more than 5.");
    // The session and login that the fixture opened are gone too, and the module is finalised.
    EXPECT_FALSE(device.initialized || token.hasSession() || token.isLoggedIn());
    device.slots = {};
    EXPECT_EQ(token.getSlotList(slots, count), LARK_ERR_NO_CARD);
    device.slots = {~CK_ULONG{0}};
    // Slot numbers are handed out as 32 bits. All ones is too large where CK_ULONG has 64 bits,
    // but fits where it has 32, as on Windows.
    EXPECT_EQ(token.getSlotList(slots, count), sizeof(CK_ULONG) > sizeof(u32) ? LARK_ERR_TOKEN_SLOT_LIST : LARK_OK);
    // Ends whatever the previous call left open on either platform, so that the next getSlotList
    // initialises the module again and passes on the new argument.
    token.closeQuietly();

    device.slots = {9, 8};
    token.setInitArgs(0x1234);
    ASSERT_EQ(token.getSlotList(slots, count), LARK_OK);
    EXPECT_THAT(slots, ElementsAre(9, 8, 0, 0, 0));
    EXPECT_EQ(device.initArgument, reinterpret_cast<void*>(0x1234));
    LarkTokenInfo info{};
    ASSERT_EQ(token.getTokenInfo(9, info), LARK_OK);
    EXPECT_EQ(info.ulTotalPrivateMemory, 2000u);
    EXPECT_EQ(info.ulFreePrivateMemory, 0xFFFFFFFF);
    EXPECT_EQ(token.closeSession(), LARK_OK);
}

/// A module that cannot lock for itself is told so, and then gets the calls of all the handles that share it one at a
/// time; the first handle to take it initialises it, and the last to let it go finalises it.
TEST(CryptokiModule, ThatCannotLockGetsOneCallAtATime) {
    constexpr CK_RV kCantLock = 0x0A;
    TestToken device;
    // Only the first call, C_Initialize, is refused, so the second attempt can succeed.
    device.refusedCalls[0] = kCantLock;
    std::vector<CK_ULONG> flags;
    std::atomic<bool> inside = false;
    std::atomic<int> overlaps = 0;
    // The refused C_Initialize does not get this far, which is why one entry in `flags` is
    // expected. `exchange` gives back true when another thread is between it and the reset below,
    // and the sleep widens that gap so that an overlap would show.
    device.tamper = [&](const std::string& function, const Word* arguments) {
        if (function == "C_Initialize") flags.push_back(reinterpret_cast<CK_C_INITIALIZE_ARGS*>(arguments[0])->flags);
        if (inside.exchange(true)) ++overlaps;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        inside = false;
    };
    std::vector<std::unique_ptr<NvCryptoki>> tokens;
    for (int each = 0; each < 3; ++each) {
        auto& token = tokens.emplace_back(std::make_unique<NvCryptoki>(device.module()));
        u32 slots[LARK_PKCS11_MAX_SLOTS] = {};
        u32 count = 0;
        ASSERT_EQ(token->getSlotList(slots, count), LARK_OK) << token->errorText().text();
        ASSERT_EQ(token->openSession(TestToken::kSlot), LARK_OK);
    }
    EXPECT_THAT(flags, ElementsAre(0u)) << "after CKR_CANT_LOCK for CKF_OS_LOCKING_OK, once for all handles";
    EXPECT_EQ(device.calls.front(), "C_Initialize");
    {
        // Each jthread joins when this block ends, so `overlaps` is read after all threads have
        // finished. The threads hold references into `tokens`, which must not grow meanwhile.
        std::vector<std::jthread> threads;
        for (const auto& token : tokens) {
            threads.emplace_back([&token] {
                for (int round = 0; round < 100; ++round) {
                    LarkTokenInfo info{};
                    EXPECT_EQ(token->getTokenInfo(TestToken::kSlot, info), LARK_OK);
                }
            });
        }
    }
    EXPECT_EQ(overlaps, 0);
    for (size_t each = 0; each < tokens.size(); ++each) {
        EXPECT_EQ(tokens[each]->closeSession(), LARK_OK);
        // With three handles, the module is still initialised after the first two closings (1 < 3,
        // 2 < 3) and no longer after the third.
        EXPECT_EQ(device.initialized, each + 1 < tokens.size()) << "finalised by the last only";
    }
}

TEST_F(Cryptoki, ASecondSessionTakesThePlaceOfTheFirst) {
    device.slots.push_back(8);
    // Reopening the slot already held keeps the login, whereas nobody has logged in at slot 8.
    ASSERT_EQ(token.openSession(TestToken::kSlot), LARK_OK);
    EXPECT_TRUE(token.isLoggedIn());
    ASSERT_EQ(token.openSession(8), LARK_OK);
    EXPECT_FALSE(token.isLoggedIn());
    EXPECT_EQ(device.sessions.size(), 1u);
    // A slot that gives no session leaves the one held.
    EXPECT_EQ(token.openSession(99), LARK_ERR_TOKEN_OPEN_SESSION);
    EXPECT_TRUE(token.hasSession());
    EXPECT_EQ(device.sessions.size(), 1u);
}

TEST_F(Cryptoki, AFailedInitialisationLeavesNoOfficerLoggedIn) {
    ASSERT_EQ(token.logout(), LARK_OK);
    // C_InitPIN is sent while the security officer is logged in, so a refusal here is where that
    // login could be left behind.
    device.refusals["C_InitPIN"] = kDeviceError;
    EXPECT_EQ(token.initToken(TestToken::kSlot, "officer", "user", std::string(40, 'x')), LARK_ERR_TOKEN_INIT_PIN);
    // A PKCS #11 label has 32 octets, and the 40 given are cut to that.
    EXPECT_EQ(device.label, std::string(32, 'x'));
    EXPECT_FALSE(device.user);
    EXPECT_EQ(device.sessions.size(), 1u);
}

TEST_F(Cryptoki, ImportedKeysAreUnreadableAndSignWhicheverWayTheyCame) {
    // The second round refuses C_UnwrapKey throughout, so the import must fall back on another way
    // to bring the key in, and the stored key must have the same protection.
    for (const bool unwraps : {true, false}) {
        if (!unwraps) device.refusals["C_UnwrapKey"] = kDeviceError;
        for (const Identity* identity : {&TestPki::alice(), &TestPki::kcdsa2048()}) {
            const ByteString id = import(*identity);
            EXPECT_THAT(device.labels(), ElementsAre("R4VID", "SIGN_CERT", "SIGN_PRI_KEY", "SIGN_PUB_KEY"));
            const TestToken::Object& key = device.labelled("SIGN_PRI_KEY");
            // The random travels inside the imported key but is stored as an object of its own,
            // R4VID.
            EXPECT_EQ(key.privateKeyInfo, identity->key) << "without the random";
            EXPECT_EQ(key.flag(CKA_SENSITIVE), true);
            EXPECT_EQ(key.flag(CKA_EXTRACTABLE), false);
            // A key under a signing certificate gets no right to decrypt.
            EXPECT_EQ(key.flag(CKA_DECRYPT), false);
            EXPECT_EQ(token.readPublicKeyInfo(id, out), LARK_OK);
            EXPECT_EQ(out, identity->publicKey());
            for (const int hash : {alg::kSha1, alg::kSha256}) {
                ASSERT_EQ(token.sign(id, hash, "message", out), LARK_OK);
                // Checks the token's signature in software, where 0 means that it is valid.
                EXPECT_EQ(PPublicKey().verifySignatureWithCert(identity->certificate, "message", out, {hash}), 0);
                EXPECT_EQ(token.verify(id, hash, "message", out), LARK_OK);
            }
            // The same key without its random is still refused, so it is the key ID that counts
            // and not the rest of the input.
            EXPECT_EQ(token.writeCertAndPriKey(identity->certificate, identity->key), LARK_ERR_TOKEN_KEY_ID_EXISTS);
            EXPECT_EQ(token.deleteCertAndKeys(id), LARK_OK);
            EXPECT_TRUE(device.objects.empty());
        }
    }
}

/// Anyone may delete and create public objects without the PIN: a stranger's public key and certificate in the place
/// of the holder's, or a private key that anyone may read beside the holder's, are not the key ID's, for RSA, whose
/// private key shows its numbers, and for KCDSA, whose private key the token has to prove the pair of. Without the
/// login, which shows the private key, no public key under a key ID is used.
TEST_F(Cryptoki, OnlyTheKeyIdsOwnPrivateKeyTiesAPublicKeyToIt) {
    const std::pair<const Identity*, const Identity*> rows[] = {{&TestPki::alice(), &TestPki::bob()},
                                                                {&TestPki::kcdsa2048(), &TestPki::kcdsa1024()},
                                                                {&TestPki::kcdsa1024(), &TestPki::kcdsa2048()}};
    for (const auto& [holder, stranger] : rows) {
        SCOPED_TRACE(holder->certificate.size());
        const ByteString strangerId = import(*stranger);
        ByteString forged;
        // Valid under the stranger's public key. If the swapped key below were used, this
        // signature would verify, so the refusal cannot come from a bad signature.
        ASSERT_EQ(token.sign(strangerId, alg::kSha1, "message", forged), LARK_OK) << error();
        std::map<std::string, TestToken::Object> theirs;
        // Copies are taken before the stranger's objects are deleted, to be planted later.
        for (const char* label : {"SIGN_PUB_KEY", "SIGN_CERT", "SIGN_PRI_KEY"}) theirs[label] = device.labelled(label);
        ASSERT_EQ(token.deleteCertAndKeys(strangerId), LARK_OK);
        const ByteString id = import(*holder);
        // Each use of the public key answers that there is no object, as if none were stored, and
        // not that the signature is bad.
        const auto refused = [&](const char* what) {
            SCOPED_TRACE(what);
            EXPECT_EQ(token.verify(id, alg::kSha1, "message", forged), LARK_ERR_TOKEN_NO_OBJECT);
            EXPECT_EQ(token.readCert(id, out), LARK_ERR_TOKEN_NO_OBJECT);
            EXPECT_EQ(token.readPublicKeyInfo(id, out), LARK_ERR_TOKEN_NO_OBJECT);
        };
        std::map<std::string, TestToken::Object> own;
        for (const char* label : {"SIGN_PUB_KEY", "SIGN_CERT"}) {
            TestToken::Object& object = device.labelled(label);
            own[label] = object;
            // Only the values change. The label and key ID stay the holder's, so a search by ID
            // still finds these objects. An RSA public key is told by its modulus, a KCDSA one by
            // its value.
            object.attributes[CKA_VALUE] = theirs[label].attributes[CKA_VALUE];
            object.attributes[CKA_MODULUS] = theirs[label].attributes[CKA_MODULUS];
        }
        refused("the stranger's public key and certificate in the place of the holder's");
        TestToken::Object planted = theirs["SIGN_PRI_KEY"];
        // This private key does pair with the swapped public key, so a check that took any private
        // key under the ID would pass. CKA_PRIVATE set to 00 marks it as readable without a login,
        // and that rules it out.
        planted.attributes[CKA_ID] = id;
        planted.attributes[CKA_PRIVATE] = ByteString(hex("00"));
        const auto plantedHandle = device.add(planted);
        refused("and beside the holder's private key, one that anyone may read");
        // Nor does it sign for the key ID (the test token signs KCDSA with the public key that the key ID holds).
        for (const char* label : {"SIGN_PUB_KEY", "SIGN_CERT"}) device.labelled(label) = own[label];
        // The planted key is still there, so the signature below shows that the holder's own was
        // chosen.
        EXPECT_EQ(device.objects[plantedHandle].flag(CKA_PRIVATE), false);
        ASSERT_EQ(token.sign(id, alg::kSha1, "message", out), LARK_OK) << error();
        EXPECT_EQ(PPublicKey().verifySignatureWithCert(holder->certificate, "message", out, {alg::kSha1}), 0);
        // The holder's own pair serves as ever.
        EXPECT_EQ(token.verify(id, alg::kSha1, "message", out), LARK_OK) << error();
        ASSERT_EQ(token.readCert(id, out), LARK_OK) << error();
        EXPECT_EQ(out, holder->certificate);
        ASSERT_EQ(token.logout(), LARK_OK);
        // Without the login the private key cannot be seen to vouch for the public one, so the
        // answer is a missing login and not a verdict on the signature.
        EXPECT_EQ(token.verify(id, alg::kSha1, "message", forged), LARK_ERR_TOKEN_NOT_LOGGED_IN);
        ASSERT_EQ(token.login(TestToken::kPin), LARK_OK);
        // Removes the planted key too, so that the next row starts with an empty token.
        device.objects.clear();
    }
}

/// A public data object that anyone may make under the label of a random is no random of the holder's: a new random
/// takes the place of the holder's own, which would otherwise stay beside it.
TEST_F(Cryptoki, ANewRandomTakesThePlaceOfTheHoldersOwn) {
    const ByteString id = import(TestPki::bob());
    auto holders = std::find_if(device.objects.begin(), device.objects.end(), [](const auto& entry) {
        return entry.second.bytes(CKA_LABEL).text().starts_with("R4VID=");
    });
    ASSERT_NE(holders, device.objects.end());
    // Both copies are made before the erase, which ends the iterator's validity.
    TestToken::Object planted = holders->second;
    planted.attributes[CKA_PRIVATE] = ByteString(hex("00"));
    planted.attributes[CKA_VALUE] = ByteString("planted");
    // The planted object is the first that a search lists.
    const TestToken::Object own = holders->second;
    device.objects.erase(holders);
    device.add(planted);
    device.add(own);
    ASSERT_EQ(token.readRandomForVID(id, out), LARK_OK);
    EXPECT_EQ(out, "random");
    // No key ID is passed: the random goes to `m_bsKeyID`, which the import set.
    ASSERT_EQ(token.writeRandomForVID("renewed"), LARK_OK) << error();
    ASSERT_EQ(token.readRandomForVID(id, out), LARK_OK) << error();
    EXPECT_EQ(out, "renewed");
}

TEST_F(Cryptoki, KeyUsageDecidesLabelsAndListing) {
    NvCryptoki::CertInfo info;
    EXPECT_EQ(token.getCertInfo(0, info), LARK_ERR_TOKEN_FIND);
    // Both refusals come before anything is stored, as the labels listed below show no remains of
    // them.
    EXPECT_EQ(token.writeCertAndPriKey(TestPki::ca().certificate, TestPki::ca().key), LARK_ERR_BAD_CERT);
    EXPECT_EQ(token.writeCertAndPriKey(TestPki::bob().certificate, "junk"), LARK_ERR_BAD_PRIVATE_KEY);
    const ByteString id = import(TestPki::aliceKm());
    // A key management pair is stored under the KM_ prefix and without a random, although the
    // imported key carried one.
    EXPECT_THAT(device.labels(), ElementsAre("KM_CERT", "KM_PRI_KEY", "KM_PUB_KEY"));
    ASSERT_EQ(token.getCertInfo(0, info), LARK_OK);
    EXPECT_TRUE(info.forKeyManagement);
    ASSERT_EQ(token.encrypt(id, "secret", out), LARK_OK);
    // Input and output are the same string, so the input must be used up before the output is
    // written.
    ASSERT_EQ(token.decrypt(id, out, out), LARK_OK);
    EXPECT_EQ(out, "secret");

    import(TestPki::bob());
    ASSERT_EQ(token.getCertInfo(1, info), LARK_OK);
    EXPECT_FALSE(info.forKeyManagement);
    EXPECT_GE(info.subjectDN.find("Bob"), 0);
    // Two certificates are stored, so 0 and 1 are the valid indexes and these lie just outside.
    for (const int index : {-1, 2}) EXPECT_EQ(token.getCertInfo(index, info), LARK_ERR_INDEX_OUT_OF_RANGE);
}

// A block that the token refuses costs it the same calls as one that it opens: the key recovery of an envelope must not
// tell them apart by the time it takes (RFC 3218, 2.3.2).
TEST_F(Cryptoki, ARefusedBlockIsSentTheSameCallsAsAGoodOne) {
    const ByteString id = import(TestPki::aliceKm());
    ByteString good;
    ASSERT_EQ(token.encrypt(id, "content key", good), LARK_OK);
    ByteString refused = good;
    // Changes one bit and keeps the length, so the two blocks differ only in whether they open.
    refused[0] ^= 0x01;
    std::vector<std::string> calls[2];
    for (const int index : {0, 1}) {
        device.calls.clear();
        EXPECT_EQ(token.decrypt(id, index == 0 ? good : refused, out) == LARK_OK, index == 0);
        calls[index] = device.calls;
    }
    // The first call carries the block. The second, sent in both cases, is the one that ends the
    // operation.
    EXPECT_THAT(calls[0], Contains("C_Decrypt").Times(2));
    EXPECT_EQ(calls[0], calls[1]);
}

// Once C_DecryptInit has taken the key, whatever C_Decrypt answers a key block with is a refusal, which leaves no key
// and no text; a failure before that stays one. A block shorter than the modulus goes as an integer of the modulus's
// length (RFC 8017, 4.2), as some encoders drop a leading zero.
TEST_F(Cryptoki, AKeyBlockIsRefusedOnlyOnceTheTokenHasTheKey) {
    const ByteString id = import(TestPki::aliceKm());
    ByteString good;
    // The encryption is padded at random, so about one block in 256 or more begins with a zero
    // octet. 4096 tries leave roughly one chance in ten million of finding none. The test for
    // empty guards `good[0]` in the first round.
    for (int tries = 0; tries < 4096 && (good.empty() || good[0] != 0); ++tries) {
        ASSERT_EQ(token.encrypt(id, "content key", good), LARK_OK);
    }
    ASSERT_EQ(good[0], 0);
    const ByteString shortened(good.view().from(1));
    std::vector<Word> lengths;
    device.tamper = [&](const std::string& function, const Word* arguments) {
        // The third argument of C_Decrypt is the length of the encrypted data.
        if (function == "C_Decrypt") lengths.push_back(arguments[2]);
    };
    ASSERT_EQ(token.openKeyBlock(id, {shortened, good.size(), std::nullopt}, out), LARK_OK) << error();
    EXPECT_EQ(out, ByteView("content key"));
    // The dropped zero has been put back, so the block goes at full length. The single octet after
    // it ends the operation.
    EXPECT_THAT(lengths, ElementsAre(good.size(), 1));

    // decrypt reports a refused block as an error, whereas openKeyBlock gives LARK_OK with an
    // empty result. The error text must be the same either way, so it is kept for comparison.
    EXPECT_EQ(token.decrypt(id, noise(good.size()), out), LARK_ERR_DECRYPT);
    const std::string text = error();
    // The token refuses the block itself; the byte after it ends the operation as ever.
    device.calls.clear();
    ASSERT_EQ(token.openKeyBlock(id, {good, good.size(), std::nullopt}, out), LARK_OK);
    const auto block = std::ranges::find(device.calls, "C_Decrypt");
    ASSERT_NE(block, device.calls.end());
    // Refusing by index hits the call with the block alone. Refusing C_Decrypt by name would hit
    // the closing call as well.
    const size_t index = static_cast<size_t>(block - device.calls.begin());
    for (const CK_RV code : {CKR_GENERAL_ERROR, CK_RV{0x06}, CK_RV{0x20}, kDeviceError, CKR_ENCRYPTED_DATA_INVALID}) {
        device.calls.clear();
        device.refusedCalls = {{index, code}};
        // Stands in `out` so that the test sees it cleared and not merely left alone.
        out = "earlier";
        EXPECT_EQ(token.openKeyBlock(id, {good, good.size(), std::nullopt}, out), LARK_OK) << code;
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(error(), text);
    }
    device.refusedCalls.clear();
    // Here the token has not accepted the key at all, so this is a genuine error and its text
    // names the function.
    device.refusals = {{"C_DecryptInit", kDeviceError}};
    EXPECT_EQ(token.openKeyBlock(id, {good, good.size(), std::nullopt}, out), LARK_ERR_DECRYPT);
    EXPECT_THAT(error(), testing::HasSubstr("fnc=C_DecryptInit"));
}

TEST_F(Cryptoki, ListsEveryCertificateThatItCanRead) {
    // Bob's certificate, with a subject long enough for a certificate to outgrow a few kilobytes.
    const ByteString unit = tlv(0x31, {tlv(0x30, {derOid("2.5.4.11"), tlv(0x0C, {std::string(4000, 'u')})})});
    // Path {0, 5} leads to the subject: the sixth field of the first element of the certificate.
    // The certificate's signature no longer fits, which does not matter for listing.
    const ByteString large = derReplace(TestPki::bob().certificate, {0, 5}, tlv(0x30, {unit}));
    TestToken::Object cert;
    cert.set(CKA_CLASS, CKO_CERTIFICATE);
    cert.set(CKA_CERTIFICATE_TYPE, CKC_X_509);
    cert.attributes[CKA_VALUE] = large;
    cert.attributes[CKA_ID] = "id";
    device.add(cert);

    NvCryptoki::CertInfo info;
    ASSERT_EQ(token.getCertInfo(0, info), LARK_OK) << error();
    EXPECT_EQ(info.subjectDN, "ou=" + std::string(4000, 'u'));
    EXPECT_EQ(info.keyID, "id");
    // No key is stored under this ID, and the certificate is read all the same. It is a private
    // key that does not match that would get it refused.
    ASSERT_EQ(token.readCert("id", out), LARK_OK);
    EXPECT_EQ(out, large);
}

// A value longer than the first buffer is read in one of the length that the token gives, up to 1 MiB.
TEST_F(Cryptoki, ReadsALongValueInTheLengthThatTheTokenGives) {
    const ByteString unit = tlv(0x31, {tlv(0x30, {derOid("2.5.4.11"), tlv(0x0C, {std::string(12000, 'u')})})});
    const ByteString large = derReplace(TestPki::bob().certificate, {0, 5}, tlv(0x30, {unit}));
    TestToken::Object cert;
    cert.set(CKA_CLASS, CKO_CERTIFICATE);
    cert.set(CKA_CERTIFICATE_TYPE, CKC_X_509);
    cert.attributes[CKA_VALUE] = large;
    cert.attributes[CKA_ID] = "id";
    device.add(cert);
    // The shift binds before the OR, so the first claim is 1048577, one octet over 1 MiB. The
    // second is all ones, with which PKCS #11 says that a length is not available.
    for (const CK_ULONG claimed : {CK_ULONG{1} << 20 | 1, ~CK_ULONG{0}}) {
        device.tamper = [=](const std::string& function, const Word* arguments) {
            if (function != "C_GetAttributeValue") return;
            auto* attribute = reinterpret_cast<CK_ATTRIBUTE*>(arguments[2]);
            // A null `pValue` marks the query for the length, so just that answer is falsified,
            // and the lengths of actual reads stay true.
            if (attribute->type == CKA_VALUE && !attribute->pValue) attribute->ulValueLen = claimed;
        };
        EXPECT_EQ(token.readCert("id", out), LARK_ERR_TOKEN_GET_ATTRIBUTE);
    }
    device.tamper = nullptr;
    ASSERT_EQ(token.readCert("id", out), LARK_OK) << error();
    EXPECT_EQ(out, large);
}

TEST_F(Cryptoki, GeneratesPairsFromTheTemplatesOfItsKind) {
    ByteString id;
    // KCDSA is a signature algorithm, so it has no key management pairs.
    EXPECT_EQ(token.generateKCDSAKeyPair(KeyManagement, 1024, id), LARK_ERR_TOKEN_BAD_KEY_USAGE);
    ASSERT_EQ(token.generateKCDSAKeyPair(Signing, 1536, id), LARK_OK);
    EXPECT_EQ(device.labelled("SIGN_PUB_KEY").number(CKA_SUB_PRIME_BITS), 256u);
    EXPECT_EQ(token.sign(id, alg::kSha256, "message", out), LARK_OK);
    // KCDSA hashes the message together with data from the public key, so a bare digest of the
    // message is not enough to sign.
    EXPECT_EQ(token.sign(id, alg::kSha256 | LARK_HASH_PREHASHED, noise(32), out), LARK_ERR_NOT_RSA_KEY);
    EXPECT_EQ(token.sign(id, alg::kSha512, "message", out), LARK_ERR_UNSUPPORTED_HASH);
    // Without a certificate, only the token's own verification ties the public key to the private one.
    ByteString info;
    ASSERT_EQ(token.readPublicKeyInfo(id, info), LARK_OK) << error();
    ByteString& y = device.labelled("SIGN_PUB_KEY").attributes[CKA_VALUE];
    // Flipping one bit of the public value breaks the pair, and flipping it again below mends it.
    y.data()[y.size() - 1] ^= 1;
    EXPECT_EQ(token.readPublicKeyInfo(id, info), LARK_ERR_TOKEN_NO_OBJECT);
    y.data()[y.size() - 1] ^= 1;

    token.m_nModuleKind = moduleKind::kShortTemplates;
    ASSERT_EQ(token.generateRSAKeyPair(KeyManagement, 1024, id), LARK_OK);
    // An attribute that is missing is nullopt, not false: for this kind of module the templates
    // leave these flags out. Writing the certificate then sets the one for decryption.
    EXPECT_EQ(device.labelled("KM_PRI_KEY").flag(CKA_DECRYPT), std::nullopt);
    EXPECT_EQ(device.labelled("KM_PUB_KEY").flag(CKA_ENCRYPT), std::nullopt);
    ASSERT_EQ(token.writeCertForKeyPair(id, KeyManagement, TestPki::aliceKm().certificate), LARK_OK);
    EXPECT_EQ(device.labelled("KM_PRI_KEY").flag(CKA_DECRYPT), true);
}

TEST_F(Cryptoki, SignsDigestsOfTheRightLengthAndInTwoHalves) {
    // The device chooses the key itself in the split signature further down, and this tells it
    // which. `id` is a view of this string, so the string must stay unchanged.
    device.chosenKeyId = import(TestPki::alice());
    const ByteView id = device.chosenKeyId;
    ByteString digest, expected;
    NvHash().DigestData(alg::kSha256, "message", digest);
    ASSERT_EQ(token.sign(id, alg::kSha256 | LARK_HASH_PREHASHED, digest, expected), LARK_OK);
    // With hash 0, verify takes the whole DigestInfo as it stands. The prefix names SHA-256, and
    // its 0x31 (49) octets are 15 for the algorithm and 34 for the digest with its header.
    EXPECT_EQ(
        token.verify(id, 0, ByteString::concat({hex("3031300d060960864801650304020105000420"), digest}), expected),
        LARK_OK);
    // The digest has 32 octets, but SHA-1 gives 20.
    EXPECT_EQ(token.sign(id, alg::kSha1 | LARK_HASH_PREHASHED, digest, out), LARK_ERR_DIGEST);
    EXPECT_EQ(token.sign(id, alg::kMd5, "message", out), LARK_ERR_UNSUPPORTED_HASH);

    token.m_nModuleKind = moduleKind::kFixedSignFlag;
    device.calls.clear();
    // signInit takes the PIN and logs in by itself, so it starts from a logged-out session.
    ASSERT_EQ(token.logout(), LARK_OK);
    const ByteString parameter = noise(NvCryptoki::kSplitParameterSize);
    NvCryptoki::ChosenKey key;
    ASSERT_EQ(token.signInit(TestToken::kPin, parameter.data(), key), LARK_OK);
    EXPECT_EQ(device.splitParameter, parameter);
    EXPECT_EQ(key.cert, TestPki::alice().certificate);
    ASSERT_EQ(token.signFinal(alg::kSha256, "message", key.handle, out), LARK_OK);
    EXPECT_EQ(out, expected);
    // For this kind of module the key's attributes must be left as they are while signing.
    EXPECT_THAT(device.calls, Not(Contains("C_SetAttributeValue")));
}

TEST_F(Cryptoki, SymmetricKeysAreNeverStoredOnTheToken) {
    // With removal refused, the temporary keys stay until the session ends.
    device.refusals["C_DestroyObject"] = kDeviceError;  // as if the process had ended first
    for (const int algorithm : {alg::kTripleDes, alg::kSeed, alg::kAria128}) {
        const ByteString key = noise(NvEncrypt::keyLength(algorithm));
        const ByteString iv = noise(NvEncrypt::blockLength(algorithm), 2);
        for (const int pad : {padding::kNone, padding::kPkcs5, padding::kSsl}) {
            ByteString expected;
            // The software cipher gives the reference. 32 octets fill whole blocks of 8 as well as
            // 16, which unpadded encryption requires.
            NvEncrypt().EncryptData({algorithm, mode::kCbc, pad}, key, iv, noise(32), expected);
            ASSERT_EQ(token.encryptSymmetric({algorithm, pad, key, iv}, noise(32), out), LARK_OK);
            EXPECT_EQ(out, expected);
            ASSERT_EQ(token.decryptSymmetric({algorithm, pad, key, iv}, expected, out), LARK_OK);
            EXPECT_EQ(out, noise(32));
        }
    }
    ASSERT_EQ(token.closeSession(), LARK_OK);
    // Closing a session drops its session objects but not the token's, so an empty list shows that
    // no key was stored for good.
    EXPECT_TRUE(device.objects.empty());
}

TEST_F(Cryptoki, RefusesOtherCiphersAndImpossiblePadding) {
    const ByteString key = noise(16);
    EXPECT_EQ(token.encryptSymmetric({alg::kAes128, padding::kPkcs5, key, key}, "data", out),
              LARK_ERR_UNSUPPORTED_CIPHER);
    EXPECT_EQ(token.encryptSymmetric({alg::kSeed, padding::kPkcs5, key, {}}, "data", out), LARK_ERR_NO_SESSION_KEY);
    // A block has 16 octets. PKCS #5 padding ends in a count from 1 to 16, so 0 and 17 are
    // impossible. SSL padding ends in the number of octets before that last one, at most 15, so 16
    // is impossible.
    for (const auto& [pad, last] : {std::pair{padding::kPkcs5, 0}, {padding::kPkcs5, 17}, {padding::kSsl, 16}}) {
        ByteString sealed;
        // Sealed without padding, so the decrypted text ends in exactly the chosen octet. All 32
        // octets have that value, so a check against the length of the text alone would let 17
        // through.
        ASSERT_EQ(token.encryptSymmetric({alg::kSeed, padding::kNone, key, key}, std::string(32, char(last)), sealed),
                  LARK_OK);
        EXPECT_EQ(token.decryptSymmetric({alg::kSeed, pad, key, key}, sealed, out), LARK_ERR_DECRYPT);
    }
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(device.objects.empty());
}

TEST_F(Cryptoki, AnEmptyKeyIdMatchesNothing) {
    import(TestPki::bob());
    // Every object now has an empty key ID, so a search that took an empty ID literally would
    // match them.
    for (auto& [handle, object] : device.objects) object.attributes[CKA_ID].clear();
    device.labelled("R4VID").attributes[CKA_LABEL] = "R4VID=";
    EXPECT_EQ(token.sign({}, alg::kSha256, "message", out), LARK_ERR_TOKEN_NO_OBJECT);
    EXPECT_EQ(token.readCert({}, out), LARK_ERR_TOKEN_NO_OBJECT);
    // Having nothing to delete counts as success, but the four objects must still be there.
    EXPECT_EQ(token.deleteCertAndKeys({}), LARK_OK);
    EXPECT_EQ(device.objects.size(), 4u);
}

TEST_F(Cryptoki, FindsARandomBehindManyDataObjects) {
    token.m_bsKeyID = hex("ab");
    TestToken::Object other;
    other.set(CKA_CLASS, CKO_DATA);
    // Begins with the label sought, R4VID=ab, so a match by prefix would take these for the right
    // one.
    other.attributes[CKA_LABEL] = "R4VID=abcd";
    for (int i = 0; i < 250; ++i) device.add(other);
    ASSERT_EQ(token.writeRandomForVID("first"), LARK_OK);
    ASSERT_EQ(token.writeRandomForVID("second"), LARK_OK);
    ASSERT_EQ(token.readRandomForVID(hex("ab"), out), LARK_OK);
    EXPECT_EQ(out, "second");
    device.refusals["C_FindObjects"] = kDeviceError;
    // A search that fails must not pass for one that found nothing, which would report success.
    EXPECT_EQ(token.deleteCertAndKeys(hex("ab")), LARK_ERR_TOKEN_FIND);
}

TEST_F(Cryptoki, DistrustsLengthsAndCounts) {
    const ByteString id = import(TestPki::bob());
    const auto overstate = [&](const char* name, size_t argument) {
        // Captures by value, because the lambda is kept in the device after `overstate` has
        // returned.
        device.tamper = [=](const std::string& function, const Word* arguments) {
            if (function != name) return;
            if (function == "C_GetAttributeValue") {
                // The value's: the attributes that a search is confirmed by go unharmed.
                auto* attribute = reinterpret_cast<CK_ATTRIBUTE*>(arguments[argument]);
                if (attribute->type == CKA_VALUE) attribute->ulValueLen = 10001;
            } else {
                *reinterpret_cast<CK_ULONG*>(arguments[argument]) = 10001;
            }
        };
    };
    // The numbers are positions in the PKCS #11 argument lists: the count of C_FindObjects is the
    // fourth argument, the signature length of C_Sign the fifth.
    overstate("C_FindObjects", 3);
    EXPECT_EQ(token.getCertCount(count), LARK_ERR_TOKEN_FIND);
    overstate("C_GetAttributeValue", 2);
    EXPECT_EQ(token.readCert(id, out), LARK_ERR_TOKEN_GET_ATTRIBUTE);
    overstate("C_Sign", 4);
    EXPECT_EQ(token.sign(id, alg::kSha256, "message", out), LARK_ERR_SIGN);
    // Comes last because a failed slot list ends the session that the other calls need.
    overstate("C_GetSlotList", 2);
    EXPECT_EQ(token.getSlotList(slots, count), LARK_ERR_TOKEN_SLOT_LIST);
}

// The logins of the process are one table, which handles on many threads change at once.
TEST(TokenLogins, KeepEachTokensPinFromManyThreads) {
    TokenLogins& logins = TokenLogins::process();
    // Threads count mismatches here, and the main thread judges the total once they are joined.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (unsigned long each = 0; each < 8; ++each) {
        threads.emplace_back([&, each] {
            // Each thread has a token and PIN of its own, so its answers must not depend on what
            // the others do to the shared table.
            const TokenLogins::Token token{0x5EED, 1000 + each};
            const std::string pin = "pin-" + std::to_string(each);
            for (int round = 0; round < 20; ++round) {
                // The address of `pin` is given here and again to closeSession, so that the two
                // calls pair up.
                logins.openSession(token, &pin);
                const u64 number = logins.loggedIn(token, {}, pin);
                if (logins.check(token, pin) != TokenLogins::Check::Matches) ++wrong;
                if (logins.check(token, "pin-x") != TokenLogins::Check::Differs) ++wrong;
                // The number that loggedIn gave must still be the token's current one, however
                // many logins other threads have added since.
                if (logins.current(token) != number) ++wrong;
                logins.closeSession(token, &pin);
                // The last session of ours gone, the login may have gone with it.
                if (logins.check(token, pin) != TokenLogins::Check::Unknown) ++wrong;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
}

// The verifier answers a few wrong PINs at most before the token judges again, and a new PIN on one road to a token
// takes the trust from the verifiers of its other roads, not from those of other tokens.
TEST(TokenLogins, TrustTheirVerifiersNoFurtherThanTheTokenWould) {
    using Check = TokenLogins::Check;
    TokenLogins& logins = TokenLogins::process();
    const TokenLogins::Token road{0xB0AD, 1};
    // Shares its identity with `road`, so the two are one token reached in two ways. `elsewhere`
    // shares its first number with this one but has another identity, and so is a different token.
    const TokenLogins::Token other{0xB0AE, 7};
    const TokenLogins::Token elsewhere{0xB0AE, 8};
    const ByteString identity("maker model serial-1");
    logins.loggedIn(road, identity, "pin");
    logins.loggedIn(other, identity, "pin");
    logins.loggedIn(elsewhere, ByteString("maker model serial-2"), "pin");

    // A step without a PIN changes the token's PIN to "new-pin" instead of checking one, and its
    // `expected` is not looked at.
    struct Step {
        const char* what;
        const TokenLogins::Token& token;
        const char* pin;
        Check expected;
    };
    // The order matters, since the count of wrong PINs carries over from step to step. After the
    // right PIN resets it, guess-2 to guess-6 are five answers of Differs, and the sixth wrong PIN
    // in a row gets Exhausted.
    const Step steps[] = {
        {"a wrong PIN", road, "guess-1", Check::Differs},
        {"the right PIN starts the count anew", road, "pin", Check::Matches},
        {"a wrong PIN", road, "guess-2", Check::Differs},
        {"a wrong PIN", road, "guess-3", Check::Differs},
        {"a wrong PIN", road, "guess-4", Check::Differs},
        {"a wrong PIN", road, "guess-5", Check::Differs},
        {"a wrong PIN", road, "guess-6", Check::Differs},
        {"then no answer at all", road, "guess-7", Check::Exhausted},
        {"not even to the right PIN", road, "pin", Check::Exhausted},
        {"another token counts on its own", elsewhere, "pin", Check::Matches},
        {"a new PIN on the other road", other, nullptr, Check::Matches},
        {"is the one compared there", other, "new-pin", Check::Matches},
        {"and the old one is refused", other, "pin", Check::Differs},
        {"the first road has no verifier left", road, "pin", Check::Unknown},
        {"nor for the new PIN", road, "new-pin", Check::Unknown},
        {"another token keeps its own", elsewhere, "pin", Check::Matches},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (!step.pin) {
            logins.pinChanged(step.token, identity, "new-pin");
            continue;
        }
        EXPECT_EQ(logins.check(step.token, step.pin), step.expected);
    }
    // A token whose identity could not be read may be any: a new PIN anywhere takes the trust from its verifier.
    logins.pinChanged(road, {}, "new-pin");
    EXPECT_EQ(logins.check(elsewhere, "pin"), Check::Unknown);
    // The table belongs to the process, so entries left here would be seen by later tests.
    for (const auto& token : {road, other, elsewhere}) logins.loggedOut(token);
}

TEST(CryptokiFailure, AtAnyCallLeavesTheStoredObjectsAsTheyWere) {
    const Identity& bob = TestPki::bob();
    // Each operation gets a session in which Bob's identity is already imported, and the key ID of
    // that import.
    const std::function<int(Session&, ByteView)> operations[] = {
        [](Session& s, ByteView) {
            return s.token.writeCertAndPriKey(TestPki::alice().certificate, TestPki::alice().keyWithRandom("other"));
        },
        [](Session& s, ByteView) { return s.token.generateKCDSAKeyPair(Signing, 1024, s.out); },
        [](Session& s, ByteView) { return s.token.writeRandomForVID("other"); },
        [&](Session& s, ByteView id) { return s.token.writeCertForKeyPair(id, Signing, bob.certificate); },
        [](Session& s, ByteView id) { return s.token.sign(id, alg::kSha256, "message", s.out); },
        [](Session& s, ByteView id) {
            return s.token.encryptSymmetric({alg::kSeed, 2, id.first(16), id.first(16)}, "x", s.out);
        },
        // Over a key pair that is there already, without its certificate.
        [&](Session& s, ByteView) { return s.token.writeCertAndPriKey(bob.certificate, bob.keyWithRandom("other")); },
    };
    for (const auto& operation : operations) {
        // Repeats the operation with its first call failing, then its second, and so on. There is
        // no bound here: the loop ends in the round where the operation finishes before the
        // failing call is reached.
        for (size_t failing = 0;; ++failing) {
            SCOPED_TRACE(testing::Message() << "operation " << &operation - operations << ", call " << failing);
            // A new device for each round, so that what one failure leaves cannot affect the next.
            Session session;
            const ByteString id = session.import(bob);
            // Just the last operation needs this: with the certificate in place, the key ID would
            // be refused as already existing.
            if (&operation == std::end(operations) - 1) session.token.destroyObject(TokenObjectKind::Certificate, id);
            const std::vector<std::string> before = session.device.labels();
            // Emptied after the setup, so that index 0 is the operation's own first call.
            session.device.calls.clear();
            session.device.refusedCalls[failing] = kDeviceError;

            const int status = operation(session, id);
            session.device.refusedCalls.clear();
            // Must be worked out before closeSession, which adds calls of its own to the log.
            const bool reached = failing < session.device.calls.size();
            EXPECT_EQ(session.token.closeSession(), LARK_OK);
            // An operation may get over a refused call and succeed, so the objects need to be
            // unchanged only when it reports a failure.
            if (status != LARK_OK) {
                EXPECT_EQ(session.device.labels(), before);
                // The labels alone would not show a random that had been overwritten, so its value
                // is compared too.
                EXPECT_EQ(session.device.labelled("R4VID").bytes(CKA_VALUE), "random");
            }
            // Holds after success as well: an operation may add objects, but none of the earlier
            // labels may be missing.
            EXPECT_THAT(session.device.labels(), testing::IsSupersetOf(before));
            if (reached) continue;
            // No call was refused in this round, so the operation has to succeed.
            EXPECT_EQ(status, LARK_OK);
            break;
        }
    }
}

}  // namespace
}  // namespace Halyard::test
