/*
 * Drives the token exports against TestToken, a PKCS#11 module whose objects, return codes and
 * results a test can change, and checks what they give by software verification and decryption.
 * The fixture loads the module, opens a session and writes Bob's certificate and key, which its
 * tests then name by the ID read back. They share one handle, so the session key and a begun split
 * signature carry over between calls and the order matters. The tests outside the fixture cover
 * token initialisation, DN conversion, signed driver lists and wrong PINs.
 */
#include <gmock/gmock.h>

#include <ctime>
#include <functional>

#include "LarkApi/PKCS11/SlashDN.h"
#include "NvCrypto/NvHash.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "NvProcess/keys/PPublicKey.h"
#include "support/Api.h"
#include "support/Der.h"
#include "support/ScopedEnv.h"
#include "support/TestPki.h"
#include "support/TestToken.h"

namespace Halyard::test {
namespace {

constexpr char kText[] = "Pay Bob 100 won, and tell nobody.";
constexpr u8 kParameter[104] = {1, 2, 3};

class Token : public testing::Test {
protected:
    // The order is needed: a session comes from a loaded module, and the write goes through that
    // session. A failed ASSERT here keeps the test body from running. Index 0 is Bob's certificate
    // because it is the one written so far.
    void SetUp() override {
        ASSERT_EQ(LARK_MEDIA_Load(handle, token.path()), LARK_OK);
        ASSERT_EQ(LARK_PKCS11_OpenSession(handle, TestToken::kPin), LARK_OK);
        ASSERT_EQ(LARK_PKCS11_WriteCertAndPriKey(handle, In(bob.certificate), In(bob.key)), LARK_OK);
        unsigned type = 0;
        ASSERT_EQ(LARK_PKCS11_GetCertInfo(handle, 0, &type, result, keyId), LARK_OK);
        // The token picks this key for a split signature, where the caller names none. Being a
        // copy, it stays Bob's when seal passes keyId out to be written.
        token.chosenKeyId = keyId.copy();
    }

    // Option 0 does both halves of a split signature in one call; the two OPT_TESSEL options do
    // one half each. The first half writes the key ID and the second reads it, so the shared keyId
    // member joins them.
    int seal(unsigned option) {
        return LARK_PKCS11_SignAndEnvData4Tessel(handle, option, TestToken::kPin, In(bob.certificate), In(kText),
                                                 kParameter, keyId, result);
    }

    // Opens the message with Bob's key from memory, on a handle with no module loaded, so success
    // shows that software alone can read what the token produced.
    void expectOpens(ByteView message) const {
        const Handle software;
        Out content;
        Out signer;
        EXPECT_EQ(LARK_CMS_ProcessSignedAndEnvData(software, LARK_CMS_PKCS7, In(bob.certificate), In(bob.key),
                                                   In(message), content, signer),
                  LARK_OK);
        EXPECT_EQ(content, ByteView(kText));
    }

    // Declared before handle and so destroyed after it: members go in reverse order, and the
    // handle has this module loaded.
    TestToken token;
    const Handle handle{"DEBUG"};
    const Identity& bob = TestPki::bob();
    Out keyId;
    Out result;
};

TEST_F(Token, SealedMessagesPassBetweenTokenAndSoftware) {
    // The content is encrypted under the key that LARK_CRYPT_GenKeyAndIV leaves in the handle, so
    // the same call fails before it and succeeds after it.
    EXPECT_EQ(LARK_PKCS11_SignAndEnvData(handle, keyId, In(bob.certificate), In(kText), result),
              LARK_ERR_NO_SESSION_KEY);
    ASSERT_EQ(LARK_CRYPT_GenKeyAndIV(handle, LARK_CIPHER_SEED), LARK_OK);
    ASSERT_EQ(LARK_PKCS11_SignAndEnvData(handle, keyId, In(bob.certificate), In(kText), result), LARK_OK);
    expectOpens(result);

    const Identity& alice = TestPki::alice();
    Out message;
    Out signer;
    // The other direction: software seals from Alice to Bob, and the token opens the message with
    // the private key that keyId names. The signer that comes back must be Alice's certificate,
    // not the recipient's.
    ASSERT_EQ(LARK_CMS_MakeSignedAndEnvData(handle, LARK_CMS_PKCS7, In(alice.certificate), In(alice.key),
                                            In(bob.certificate), In(kText), LARK_CIPHER_ARIA128, message),
              LARK_OK);
    ASSERT_EQ(LARK_PKCS11_VerifyAndDecData(handle, keyId, message, result, signer), LARK_OK) << handle.error();
    EXPECT_EQ(result, ByteView(kText));
    EXPECT_EQ(signer, alice.certificate);
    EXPECT_FALSE(handle.logShows(kText));

    // refusals maps a module function to the code it returns. Ciphertext that the token calls
    // invalid is the message's fault, while a code such as a removed device says nothing about the
    // message and gives LARK_ERR_DECRYPT.
    token.refusals["C_Decrypt"] = ck::CKR_ENCRYPTED_DATA_INVALID;
    EXPECT_EQ(LARK_PKCS11_VerifyAndDecData(handle, keyId, message, result, signer), LARK_ERR_BAD_SIGNED_ENVELOPED);
    constexpr ck::CK_RV kDeviceRemoved = 0x32;
    token.refusals["C_Decrypt"] = kDeviceRemoved;
    EXPECT_EQ(LARK_PKCS11_VerifyAndDecData(handle, keyId, message, result, signer), LARK_ERR_DECRYPT);
}

TEST_F(Token, TheModuleChoosesTheKeyOfASplitSignature) {
    // Ends the fixture's login first, so the success below shows that the call logs in with the
    // PIN it is given.
    ASSERT_EQ(LARK_PKCS11_Logout(handle), LARK_OK);
    Out chosen;
    ASSERT_EQ(LARK_PKCS11_Sign4Tessel(handle, TestToken::kPin, nullptr, kParameter, chosen, result), LARK_OK);
    EXPECT_EQ(chosen, keyId);
    EXPECT_EQ(token.splitParameter, ByteView(kParameter));
    // The signature covers the DN of Bob's certificate in slash form, from country down to common
    // name; zero means success.
    EXPECT_EQ(PPublicKey().verifySignatureWithCert(bob.certificate, "/C=KR/O=Larkspur/OU=Test/CN=Bob", result,
                                                   {alg::kSha256}),
              0);

    ASSERT_EQ(
        LARK_PKCS11_SignData4Tessel(handle, TestToken::kPin, In(kText), "20210101000000Z", kParameter, chosen, result),
        LARK_OK);
    Out content;
    int signers = 0;
    unsigned time = 0;
    // LARK_CMS_GetSignerCert1 reads signer 0 from what this call leaves in the handle, so it has
    // to come second. It returns the time as seconds since 1970: 20210101000000Z is 1609459200.
    ASSERT_EQ(LARK_CMS_ProcessSignedData(handle, 0, result, content, &signers), LARK_OK);
    ASSERT_EQ(LARK_CMS_GetSignerCert1(handle, 0, content, &time), LARK_OK);
    EXPECT_EQ(time, 1609459200U);

    // Without a time of the caller's, the message carries the instant of signing whatever the zone.
    const ScopedEnv inSeoul("TZ", "KST-9");
    // Two clock readings bracket the call, as its exact second cannot be known. Seoul is nine
    // hours ahead, so local time written as UTC would lie 32400 seconds too late and pass the
    // upper bound.
    const auto before = static_cast<unsigned>(std::time(nullptr));
    ASSERT_EQ(LARK_PKCS11_SignData4Tessel(handle, TestToken::kPin, In(kText), nullptr, kParameter, chosen, result),
              LARK_OK);
    const auto after = static_cast<unsigned>(std::time(nullptr));
    ASSERT_EQ(LARK_CMS_ProcessSignedData(handle, 0, result, content, &signers), LARK_OK);
    ASSERT_EQ(LARK_CMS_GetSignerCert1(handle, 0, content, &time), LARK_OK);
    EXPECT_GE(time, before);
    EXPECT_LE(time, after);
    EXPECT_FALSE(handle.logShows(TestToken::kPin));
}

// An RSA signature has the modulus's length (RFC 8017, 8.2.1): one that the token gives shorter or longer, or empty, is
// a failure of every export that signs, in one call or in two halves.
TEST_F(Token, ASignatureOfAnotherLengthIsNone) {
    ASSERT_EQ(LARK_CRYPT_GenKeyAndIV(handle, LARK_CIPHER_SEED), LARK_OK);
    Out chosen;
    const std::function<int()> exports[] = {
        [&] { return LARK_PKCS11_Sign(handle, keyId, In(kText), result); },
        [&] { return LARK_PKCS11_SignData(handle, keyId, In(kText), result); },
        [&] { return LARK_PKCS11_SignAndEnvData(handle, keyId, In(bob.certificate), In(kText), result); },
        [&] { return LARK_PKCS11_Sign4Tessel(handle, TestToken::kPin, nullptr, kParameter, chosen, result); },
        [&] {
            return LARK_PKCS11_SignData4Tessel(handle, TestToken::kPin, In(kText), nullptr, kParameter, chosen, result);
        },
        [&] { return seal(0); },
    };
    // A 2048-bit modulus gives a signature of 256 bytes, so 255 and 257 are the nearest wrong
    // lengths on either side.
    for (const size_t length : {size_t{0}, size_t{1}, size_t{255}, size_t{257}}) {
        // C_Sign takes the signature buffer as its fourth argument and a pointer to the length as
        // its fifth. A null buffer merely asks for the length, so that call keeps the true number.
        token.tamper = [&](const std::string& function, const Word* arguments) {
            if (function == "C_Sign" && arguments[3] != 0) *reinterpret_cast<ck::CK_ULONG*>(arguments[4]) = length;
        };
        for (const auto& each : exports) {
            SCOPED_TRACE(testing::Message() << length << " bytes, export " << &each - exports);
            EXPECT_EQ(each(), LARK_ERR_SIGN) << handle.error();
        }
    }
    token.tamper = nullptr;
    for (const auto& each : exports) EXPECT_EQ(each(), LARK_OK) << handle.error();
}

// A KCDSA key keeps y to itself: its certificate is compared with the key ID's public key. One whose key does not read
// to its end, or is another key, signs no message, for KCDSA as for RSA.
TEST_F(Token, NoMessageIsSignedForACertificateThatIsNotTheKeys) {
    ASSERT_EQ(LARK_CRYPT_GenKeyAndIV(handle, LARK_CIPHER_SEED), LARK_OK);
    const Identity& kcdsa = TestPki::kcdsa2048();
    ASSERT_EQ(LARK_PKCS11_WriteCertAndPriKey(handle, In(kcdsa.certificate), In(kcdsa.key)), LARK_OK);
    Out kcdsaId, subject;
    unsigned type = 0;
    // Looks for an ID that is neither empty nor Bob's, so the order in which the token lists its
    // certificates does not matter. A failing LARK_PKCS11_GetCertInfo ends the search and the
    // test.
    for (unsigned index = 0; kcdsaId.empty() || kcdsaId == keyId; ++index) {
        ASSERT_EQ(LARK_PKCS11_GetCertInfo(handle, index, &type, subject, kcdsaId), LARK_OK);
    }
    // Returns a reference into the token's own objects, so assigning to an attribute changes what
    // the module serves. A private key can carry the same ID, hence the check of the class.
    const auto certificateObject = [&](ByteView id) -> TestToken::Object& {
        for (auto& [number, object] : token.objects) {
            if (object.number(ck::CKA_CLASS) == ck::CKO_CERTIFICATE && object.bytes(ck::CKA_ID) == id) return object;
        }
        throw std::runtime_error("no certificate");
    };
    // In a certificate, {0, 6, 1} leads through the signed part and its seventh element, the
    // public key info, to the BIT STRING with the key. The certificate's own signature is not
    // renewed.
    const auto withKey = [](const Identity& holder, ByteView key) {
        return derReplace(holder.certificate, {0, 6, 1}, tlv(0x03, {key}));
    };
    const auto subjectKey = [](const Identity& holder) { return derContents(derAt(holder.certificate, {0, 6, 1})); };
    const auto unusedBit = [&](const Identity& holder) {
        ByteString key = subjectKey(holder);
        // The first octet of a BIT STRING's contents counts its unused bits, so 1 declares the
        // last bit to be no part of the key.
        key[0] = 1;
        return withKey(holder, key);
    };
    const struct {
        const char* what;
        const Identity& holder;
        Out& id;
        ByteString other;  ///< a certificate of another key of the kind
    } keys[] = {{"RSA", bob, keyId, TestPki::alice().certificate},
                {"KCDSA", kcdsa, kcdsaId, TestPki::kcdsa1024().certificate}};
    for (const auto& [what, holder, id, other] : keys) {
        const std::function<int(LarkBinStr*)> exports[] = {
            [&](LarkBinStr* out) { return LARK_PKCS11_SignData(handle, id, In(kText), out); },
            [&](LarkBinStr* out) { return LARK_PKCS11_SignData_NoContent(handle, id, In(kText), out); },
            [&](LarkBinStr* out) {
                return LARK_PKCS11_SignAndEnvData(handle, id, In(bob.certificate), In(kText), out);
            },
        };
        // Under the login that signing takes, the token's reader takes no certificate whose key is not the key ID's
        // own, read to its end: each of these is no certificate of the key ID.
        const std::pair<const char*, ByteString> certificates[] = {
            {"an octet after the key", withKey(holder, ByteString::concat({subjectKey(holder), hex("00")}))},
            {"unused bits", unusedBit(holder)},
            {"another key", other},
        };
        for (const auto& [how, cert] : certificates) {
            const int refused = LARK_ERR_TOKEN_NO_OBJECT;
            // Changes the stored certificate but not its CKA_ID, so the key ID still leads to the
            // private key but no longer to a certificate that fits it.
            certificateObject(id.view()).attributes[ck::CKA_VALUE] = cert;
            for (const auto& each : exports) {
                SCOPED_TRACE(testing::Message() << what << ", " << how << ", export " << &each - exports);
                Out out;
                EXPECT_EQ(each(out), refused) << handle.error();
                EXPECT_TRUE(out.empty());
            }
        }
        certificateObject(id.view()).attributes[ck::CKA_VALUE] = holder.certificate;
        for (const auto& each : exports) {
            Out out;
            EXPECT_EQ(each(out), LARK_OK) << what << ", export " << &each - exports << ": " << handle.error();
        }
    }
}

// A split signature signs only for the certificate of the key that signs: one whose key does not read to its end, or
// one of another key named for the second half, is refused before the token signs.
TEST_F(Token, ASplitSignatureSignsOnlyForItsKeysCertificate) {
    ASSERT_EQ(LARK_CRYPT_GenKeyAndIV(handle, LARK_CIPHER_SEED), LARK_OK);
    const auto certificateObject = [&]() -> TestToken::Object& {
        for (auto& [number, object] : token.objects) {
            if (object.number(ck::CKA_CLASS) == ck::CKO_CERTIFICATE && object.bytes(ck::CKA_ID) == keyId.view())
                return object;
        }
        throw std::runtime_error("no certificate");
    };
    const ByteString bobsKey = derContents(derAt(bob.certificate, {0, 6, 1}));
    certificateObject().attributes[ck::CKA_VALUE] =
        derReplace(bob.certificate, {0, 6, 1}, tlv(0x03, {ByteString::concat({bobsKey, hex("00")})}));
    const std::function<int(LarkBinStr*, LarkBinStr*)> exports[] = {
        [&](LarkBinStr* chosen, LarkBinStr* out) {
            return LARK_PKCS11_Sign4Tessel(handle, TestToken::kPin, nullptr, kParameter, chosen, out);
        },
        [&](LarkBinStr* chosen, LarkBinStr* out) {
            return LARK_PKCS11_SignData4Tessel(handle, TestToken::kPin, In(kText), nullptr, kParameter, chosen, out);
        },
        [&](LarkBinStr* chosen, LarkBinStr* out) {
            return LARK_PKCS11_SignAndEnvData4Tessel(handle, 0, TestToken::kPin, In(bob.certificate), In(kText),
                                                     kParameter, chosen, out);
        },
        [&](LarkBinStr* chosen, LarkBinStr* out) {
            return LARK_PKCS11_SignAndEnvData4Tessel(handle, OPT_TESSEL_SIGNINIT_ONLY, TestToken::kPin,
                                                     In(bob.certificate), In(kText), kParameter, chosen, out);
        },
    };
    // The first half logs in before it reads the certificate, and under the login the token's reader takes no
    // certificate whose key is not the key ID's own.
    for (const auto& each : exports) {
        SCOPED_TRACE(testing::Message() << "export " << &each - exports);
        Out chosen, out;
        EXPECT_EQ(each(chosen, out), LARK_ERR_TOKEN_NO_OBJECT) << handle.error();
        EXPECT_TRUE(out.empty());
    }
    certificateObject().attributes[ck::CKA_VALUE] = bob.certificate;

    const Identity& alice = TestPki::alice();
    ASSERT_EQ(LARK_PKCS11_WriteCertAndPriKey(handle, In(alice.certificate), In(alice.key)), LARK_OK);
    Out alicesId, subject;
    unsigned type = 0;
    for (unsigned index = 0; alicesId.empty() || alicesId == keyId; ++index) {
        ASSERT_EQ(LARK_PKCS11_GetCertInfo(handle, index, &type, subject, alicesId), LARK_OK);
    }
    // The first half is begun with Bob's key, the one the token chooses. Naming Alice's ID for the
    // second half is then a mismatch, though her own key and certificate belong together.
    ASSERT_EQ(seal(OPT_TESSEL_SIGNINIT_ONLY), LARK_OK);
    Out sealed;
    EXPECT_EQ(LARK_PKCS11_SignAndEnvData4Tessel(handle, OPT_TESSEL_SIGN_ONLY, TestToken::kPin, In(bob.certificate),
                                                In(kText), kParameter, alicesId, sealed),
              LARK_ERR_KEY_PAIR_MISMATCH);
    EXPECT_TRUE(sealed.empty());
    ASSERT_EQ(seal(OPT_TESSEL_SIGNINIT_ONLY), LARK_OK);
    ASSERT_EQ(seal(OPT_TESSEL_SIGN_ONLY), LARK_OK) << handle.error();
    expectOpens(result);
}

TEST_F(Token, TheSecondHalfNeedsAFirstInTheSameSession) {
    ASSERT_EQ(LARK_CRYPT_GenKeyAndIV(handle, LARK_CIPHER_SEED), LARK_OK);
    // With no first half begun there is nothing to finish, though the session, PIN and session key
    // are in order.
    EXPECT_EQ(seal(OPT_TESSEL_SIGN_ONLY), LARK_ERR_SIGN);
    ASSERT_EQ(seal(OPT_TESSEL_SIGNINIT_ONLY), LARK_OK);
    ASSERT_EQ(seal(OPT_TESSEL_SIGN_ONLY | LARK_CMS_CONTENT_INFO), LARK_OK) << handle.error();
    expectOpens(result);
    // Finishing uses up the first half, so another finish finds none; option 0 brings its own and
    // succeeds.
    EXPECT_EQ(seal(OPT_TESSEL_SIGN_ONLY), LARK_ERR_SIGN);
    ASSERT_EQ(seal(0), LARK_OK);
    expectOpens(result);

    // A session that fails to open leaves the one that holds the first half.
    ASSERT_EQ(seal(OPT_TESSEL_SIGNINIT_ONLY), LARK_OK);
    EXPECT_NE(LARK_PKCS11_OpenSessionWithSlotID(handle, 999, TestToken::kPin, 0), LARK_OK);
    ASSERT_EQ(seal(OPT_TESSEL_SIGN_ONLY), LARK_OK) << handle.error();
    expectOpens(result);

    ASSERT_EQ(seal(OPT_TESSEL_SIGNINIT_ONLY), LARK_OK);
    // A session that does open replaces the old one, and the half begun there goes with it.
    ASSERT_EQ(LARK_PKCS11_OpenSession(handle, TestToken::kPin), LARK_OK);
    EXPECT_EQ(seal(OPT_TESSEL_SIGN_ONLY), LARK_ERR_SIGN);
    EXPECT_FALSE(handle.logShows(kText));
}

TEST(BlankToken, IsInitialisedInTheSlotThatTheCallerNames) {
    TestToken token;
    const Handle handle;
    ASSERT_EQ(LARK_MEDIA_Load(handle, token.path()), LARK_OK);
    const auto initialise = [&] {
        return LARK_PKCS11_InitTokenWithSlotID(handle, TestToken::kSlot, "so-pin", "new-pin", "Mine");
    };
    // The slot is the right one, yet the call is refused until the module is initialised, which
    // the next two calls bring about.
    EXPECT_EQ(initialise(), LARK_ERR_CRYPTOKI_NOT_READY);

    ASSERT_EQ(LARK_PKCS11_SetInitArgs(handle, reinterpret_cast<std::uintptr_t>(&token)), LARK_OK);
    unsigned slots[LARK_PKCS11_MAX_SLOTS];
    unsigned count = 0;
    ASSERT_EQ(LARK_PKCS11_GetSlotList(handle, slots, &count), LARK_OK);
    EXPECT_EQ(token.initArgument, &token);
    ASSERT_EQ(initialise(), LARK_OK) << handle.error();
    // PKCS#11 token labels have 32 characters, padded with blanks: 4 of name and 28 of padding.
    EXPECT_EQ(token.label, std::string("Mine").append(28, ' '));
    EXPECT_EQ(LARK_PKCS11_OpenSessionWithTokenName(handle, "new-pin", 0), LARK_OK);
}

TEST(SlashDN, KeepsItsOddities) {
    std::string manyUnits = "cn=N";
    for (int unit = 0; unit < 21; ++unit) manyUnits += ",ou=U";
    const std::string fifty(50, 'K');
    // The DN is turned round, units included. Without a unit the common name runs on to the end,
    // and absent parts come out empty. A country of 50 characters at the end keeps the last 49;
    // followed by another part it gives no result, and neither do 21 units.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"cn=Name,ou=Unit2,ou=Unit1,o=Org,c=KR", "/C=KR/O=Org/OU=Unit1/OU=Unit2/CN=Name"},
        {"cn=Name,o=Org,c=KR", "/C=KR/O=Org/CN=Name,o=Org,c=KR"},
        {"l=Seoul", "/C=/O=/CN="},
        {"c=" + fifty, "/C=" + fifty.substr(1) + "/O=/CN="},
        {"c=" + fifty + ",l=Seoul", std::nullopt},
        {manyUnits, std::nullopt},
    };
    for (const auto& [dn, slashed] : cases) EXPECT_EQ(toSlashDN(dn), slashed) << dn;
}

TEST(TokenDrivers, EveryListedFileMustMatch) {
    const Identity& vendor = TestPki::alice();
    // One list entry: a PrintableString name, the SHA-256 identifier, and the digest of the file's
    // contents as an OCTET STRING.
    const auto entry = [](const char* name, ByteView contents) {
        ByteString digest;
        NvHash().DigestData(alg::kSha256, contents, digest);
        return tlv(0x30, {tlv(0x13, {name}), tlv(0x30, {derOid("2.16.840.1.101.3.4.2.1")}), tlv(0x04, {digest})});
    };
    // The signature covers the DER of the whole entries sequence, header included. The issuer at
    // {0, 3} and the serial number at {0, 1} of the vendor's certificate say who signed.
    const auto signedList = [&](std::initializer_list<ByteView> items) {
        const ByteString entries = tlv(0x30, items);
        ByteString signature;
        EXPECT_EQ(PPrivateKey().genSignature(vendor.key, {alg::kSha256}, entries, signature), 0);
        return tlv(0x30, {entries, tlv(0x30, {derOid("1.2.840.113549.1.1.11")}),
                          tlv(0x30, {derAt(vendor.certificate, {0, 3}), derAt(vendor.certificate, {0, 1})}),
                          tlv(0x04, {signature})});
    };
    const ByteString list = signedList({entry("modA", "first"), entry("modB", "second")});

    const Handle handle;
    const std::string a = handle.workDir.put("modA", "first");
    const std::string b = handle.workDir.put("modB", "second");
    // A file is matched to its entry by the last part of its path, and naming modA twice does not
    // stand in for modB. A trailing comma is ignored, while a leading one makes an empty name that
    // is not listed. old/modB is found by name, but one changed letter gives another digest.
    const std::pair<std::string, int> cases[] = {
        {a + "," + b + ",", LARK_OK},
        {a + "," + a, LARK_ERR_DRIVER_FILES_MISSING},
        {"," + a, LARK_ERR_DRIVER_NOT_LISTED},
        {a + "," + handle.workDir.put("old/modB", "Second"), LARK_ERR_DRIVER_INTEGRITY},
        {handle.workDir.path("none/modA"), LARK_ERR_FILE_READ},
    };
    for (const auto& [paths, status] : cases) {
        EXPECT_EQ(LARK_PKCS11_VerifySignatureValue(handle, paths.c_str(), In(vendor.certificate), In(list)), status)
            << paths;
    }
    EXPECT_EQ(LARK_PKCS11_VerifySignatureValue(handle, a.c_str(), In(TestPki::bob().certificate), In(list)),
              LARK_ERR_BAD_DRIVER_INFO);

    // An entry that cannot be read counts only for a search that comes to it.
    const ByteString unknownHash = derReplace(entry("modB", "second"), {1, 0}, derOid("1.2.3.4"));
    struct BrokenCase {
        ByteString list;
        std::string paths;
        int status;
    };
    // Entries are searched from the front. For modA the first list stops at its first entry and
    // merely lacks a file for the other; asking for modB as well reaches the unreadable entry. In
    // the third list modA's search meets it at once.
    const BrokenCase brokenCases[] = {
        {signedList({entry("modA", "first"), unknownHash}), a, LARK_ERR_DRIVER_FILES_MISSING},
        {signedList({entry("modA", "first"), unknownHash}), a + "," + b, LARK_ERR_BAD_DRIVER_INFO},
        {signedList({unknownHash, entry("modA", "first")}), a, LARK_ERR_BAD_DRIVER_INFO},
    };
    for (const auto& [brokenList, paths, status] : brokenCases) {
        EXPECT_EQ(LARK_PKCS11_VerifySignatureValue(handle, paths.c_str(), In(vendor.certificate), In(brokenList)),
                  status)
            << paths;
    }
    // A name listed twice is matched by its one file.
    const ByteString twice = signedList({entry("modA", "first"), entry("modA", "first")});
    EXPECT_EQ(LARK_PKCS11_VerifySignatureValue(handle, a.c_str(), In(vendor.certificate), In(twice)), LARK_OK);
}

// Each way to open a session names itself in its messages, whichever of the others it goes through.
TEST(TokenSession, AWrongPinNamesTheCallThatWasMade) {
    const TestToken token;
    const Handle handle;
    ASSERT_EQ(LARK_MEDIA_Load(handle, token.path()), LARK_OK);
    unsigned slots[LARK_PKCS11_MAX_SLOTS] = {};
    unsigned count = 0;
    const std::pair<const char*, std::function<int()>> opens[] = {
        {"[LARK_PKCS11_OpenSession] ", [&] { return LARK_PKCS11_OpenSession(handle, "wrong"); }},
        {"[LARK_PKCS11_OpenSessionWithTokenName] ",
         [&] { return LARK_PKCS11_OpenSessionWithTokenName(handle, "wrong", 0); }},
        {"[LARK_PKCS11_OpenSessionWithSlotID] ",
         [&] {
             EXPECT_EQ(LARK_PKCS11_GetSlotList(handle, slots, &count), LARK_OK);
             return LARK_PKCS11_OpenSessionWithSlotID(handle, slots[0], "wrong", 0);
         }},
    };
    for (const auto& [name, open] : opens) {
        EXPECT_EQ(open(), LARK_ERR_TOKEN_WRONG_PIN) << name;
        EXPECT_THAT(handle.error(), testing::StartsWith(name));
        // Closing succeeds even after a failed open, so the next way starts afresh.
        EXPECT_EQ(LARK_PKCS11_CloseSession(handle), LARK_OK);
    }
}

}  // namespace
}  // namespace Halyard::test
