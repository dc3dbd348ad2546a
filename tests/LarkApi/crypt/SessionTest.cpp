/*
 * Checks the symmetric session key that a handle carries, and the chain in which each message
 * takes up CBC where the one before it stopped. A key and IV are set or generated first,
 * LARK_CRYPT_SetEnvChangeIV turns chaining on, and the first message creates a state that can be
 * saved and handed to another handle. Most refusals are checked through a twin: a second handle
 * with the same key and history, which is spared the refused call and must still give the same
 * ciphertext. That works because encryption here is fixed by key, IV and position in the chain.
 */
#include "LarkApi/crypt/Session.h"

#include <gmock/gmock.h>

#include "NvCrypto/AlgorithmCodes.h"
#include "support/Api.h"

namespace Halyard::test {
namespace {

// Equal arguments give equal sessions, so two handles set up this way can be compared by their
// ciphertext. Key and IV are 16 bytes, which suits AES-128 and ARIA-128 but not the ciphers with
// other lengths.
void setSession(const Handle& handle, unsigned cipher = LARK_CIPHER_AES128, u32 keySeed = 1) {
    ASSERT_EQ(LARK_CRYPT_SetKeyAndIV(handle, cipher, In(noise(16, keySeed)), In(noise(16, 99))), LARK_OK);
}

void startChain(const Handle& handle, unsigned cipher = LARK_CIPHER_AES128) {
    setSession(handle, cipher);
    ASSERT_EQ(LARK_CRYPT_SetEnvChangeIV(handle), LARK_OK);
}

// Uses EXPECT because gtest's ASSERT cannot return from a function with a result. The bytes are
// copied, as out ends with the call.
ByteString encrypt(const Handle& handle, ByteView plaintext) {
    Out out;
    EXPECT_EQ(LARK_CRYPT_Encrypt(handle, In(plaintext), out), LARK_OK) << handle.error();
    return out.copy();
}

ByteString decrypt(const Handle& handle, ByteView ciphertext) {
    Out out;
    EXPECT_EQ(LARK_CRYPT_Decrypt(handle, In(ciphertext), out), LARK_OK) << handle.error();
    return out.copy();
}

TEST(Session, ARefusedKeyLeavesTheOneBefore) {
    // An empty key counts as a missing argument, whereas an empty IV counts as one of the wrong
    // length. A key that is too long, 32 bytes for ARIA-192, is refused just like one that is too
    // short.
    const struct {
        unsigned cipher;
        size_t keyLength, ivLength;
        int status;
        std::string message;
    } cases[] = {
        {0x53, 16, 16, LARK_ERR_UNSUPPORTED_CIPHER, "지원하지 않는 대칭키 알고리즘입니다."},
        {LARK_CIPHER_DES, 0, 8, LARK_ERR_BAD_ARGUMENT, "대칭키 암복호화에 사용될 key(pKey)를 지정하세요."},
        {LARK_CIPHER_3DES, 16, 16, LARK_ERR_BAD_KEY_LENGTH, "3DES 알고리즘은 24바이트의 Key가 필요합니다."},
        {LARK_CIPHER_ARIA192, 32, 16, LARK_ERR_BAD_KEY_LENGTH, "ARIA 192 알고리즘은 24바이트의 Key가 필요합니다."},
        {LARK_CIPHER_AES256, 32, 32, LARK_ERR_BAD_IV_LENGTH, "AES 알고리즘은 16바이트의 IV가 필요합니다."},
        {LARK_CIPHER_DES, 8, 0, LARK_ERR_BAD_IV_LENGTH, "DES 알고리즘은 8바이트의 IV가 필요합니다."},
    };
    const Handle handle;
    setSession(handle);
    const ByteString before = encrypt(handle, "text");
    for (const auto& row : cases) {
        EXPECT_EQ(LARK_CRYPT_SetKeyAndIV(handle, row.cipher, In(noise(row.keyLength)), In(noise(row.ivLength))),
                  row.status);
        EXPECT_EQ(handle.error(), "[LARK_CRYPT_SetKeyAndIV] " + row.message);
    }
    EXPECT_EQ(LARK_CRYPT_GenKeyAndIV(handle, 0), LARK_ERR_UNSUPPORTED_CIPHER);
    // Without chaining each message starts from the session's IV, so the same text gives the same
    // ciphertext as long as key, IV and cipher are untouched.
    EXPECT_EQ(encrypt(handle, "text"), before);
}

TEST(Session, AMessagesCipherIsReadBackIfItHasACode) {
    const Handle handle;
    // Calls the internal setter directly, as the codes of the exports cannot ask for 40-bit RC2.
    ApiCall call(*static_cast<LarkApiContext*>(handle), "test");
    unsigned cipher = 0;
    Out key, iv;
    setSessionKey(call, alg::kAria128, mode::kCbc, noise(16), "sixteen octets..");
    ASSERT_EQ(LARK_CRYPT_GetKeyAndIV(handle, &cipher, key, iv), LARK_OK);
    EXPECT_EQ(cipher, unsigned{LARK_CIPHER_ARIA128});

    // The session accepts this cipher, but no exported code stands for it, so reading it back is
    // refused.
    setSessionKey(call, alg::kRc2_40, mode::kCbc, noise(5), noise(8));
    EXPECT_EQ(LARK_CRYPT_GetKeyAndIV(handle, &cipher, key, iv), LARK_ERR_UNSUPPORTED_CIPHER);
}

TEST(Session, PadsAsTheHandleSays) {
    const Handle handle, bare;
    setSession(handle);
    setSession(bare);
    ASSERT_EQ(LARK_CRYPT_SetPaddingType(bare, LARK_PADDING_NONE), LARK_OK);
    // bare has the same key and removes no padding, which makes the padding bytes visible: 13
    // bytes need 3 more to fill a block of 16, each of value 3.
    EXPECT_EQ(decrypt(bare, encrypt(handle, "thirteen long")), "thirteen long\3\3\3");

    ASSERT_EQ(LARK_CRYPT_SetPaddingType(handle, LARK_PADDING_SSL), LARK_OK);
    // The SSL form also adds 3 bytes, but each has the value 2, the count without the length byte
    // itself.
    EXPECT_EQ(decrypt(bare, encrypt(handle, "thirteen long")), "thirteen long\2\2\2");
    EXPECT_EQ(decrypt(handle, encrypt(handle, {})), "");

    Out out;
    // Without padding, 13 bytes are no whole block and cannot be encrypted.
    EXPECT_EQ(LARK_CRYPT_Encrypt(bare, In("thirteen long"), out), LARK_ERR_ENCRYPT);
    EXPECT_THAT(bare.error(), testing::HasSubstr("데이터를 암호화하는데 실패하였습니다. <zephlib> "));
    // Neither length is a whole number of AES blocks, but they fail at different stages: 20 is not
    // even a multiple of 8 and is refused as an argument, while 24 is one and fails in the
    // decryption.
    EXPECT_EQ(LARK_CRYPT_Decrypt(bare, In(noise(20)), out), LARK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LARK_CRYPT_Decrypt(bare, In(noise(24)), out), LARK_ERR_DECRYPT);

    EXPECT_EQ(LARK_CRYPT_SetPaddingType(bare, 7), LARK_ERR_BAD_ARGUMENT);
    // Null plaintext is taken as empty and still yields one block of 16 bytes.
    EXPECT_EQ(LARK_CRYPT_Encrypt(bare, nullptr, out), LARK_OK);
    EXPECT_EQ(out.size(), 16U);
}

TEST(ChangeIvChain, IsOneCbcStreamThatAnotherHandleCanContinue) {
    const Handle sender, successor, receiver, plain;
    startChain(sender);
    startChain(receiver);
    setSession(plain);
    Out state, iv, out;
    // Switching the chain on is not enough: there is no state to save until a message has gone
    // through it.
    EXPECT_EQ(LARK_CRYPT_GetChangedKeyAndIV(sender, state, iv), LARK_ERR_NO_SESSION_KEY);
    const ByteString first = encrypt(sender, "fifteen octets.");

    ASSERT_EQ(LARK_CRYPT_GetChangedKeyAndIV(sender, state, iv), LARK_OK);
    ASSERT_EQ(LARK_CRYPT_SetChangedKeyAndIV(successor, LARK_CIPHER_AES128, state, iv), LARK_OK);
    // A state that has been set serves the chain alone. Until chaining is switched on, the
    // successor has no key for a single message.
    EXPECT_EQ(LARK_CRYPT_Encrypt(successor, nullptr, out), LARK_ERR_NO_SESSION_KEY);
    ASSERT_EQ(LARK_CRYPT_SetEnvChangeIV(successor), LARK_OK);
    const ByteString second = encrypt(successor, "second");
    // The state came from an encrypting chain and continues only that; the successor has no
    // session key from which to start decrypting.
    EXPECT_EQ(LARK_CRYPT_Decrypt(successor, In(second), out), LARK_ERR_NO_SESSION_KEY);

    // Both messages decrypt as one CBC stream, since the second used the last ciphertext block of
    // the first as its IV. Only the final padding is removed, so the \1 that filled up the 15
    // bytes of the first message stays in the middle.
    EXPECT_EQ(decrypt(plain, ByteString::concat({first, second})), "fifteen octets.\1second");
    EXPECT_EQ(decrypt(receiver, first), "fifteen octets.");
    // A message that fails to decrypt must not move the chain: the receiver still opens the second
    // message afterwards.
    EXPECT_EQ(LARK_CRYPT_Decrypt(receiver, In(noise(32)), out), LARK_ERR_DECRYPT);
    EXPECT_EQ(decrypt(receiver, second), "second");
}

TEST(ChangeIvChain, NeverOutlivesItsKey) {
    const Handle handle, fresh;
    startChain(handle);
    encrypt(handle, "under the old key");
    // A new key drops the state of the old chain. The next message starts from the new key and IV,
    // and so equals that of fresh, which has no chain at all.
    setSession(handle, LARK_CIPHER_AES128, 2);
    setSession(fresh, LARK_CIPHER_AES128, 2);
    EXPECT_EQ(encrypt(handle, "under the new key"), encrypt(fresh, "under the new key"));

    ASSERT_EQ(LARK_CRYPT_ClearKeyAndIV(handle), LARK_OK);
    unsigned cipher = 0;
    Out key, iv;
    EXPECT_EQ(LARK_CRYPT_Encrypt(handle, In("under no key"), key), LARK_ERR_NO_SESSION_KEY);
    EXPECT_EQ(LARK_CRYPT_GetChangedKeyAndIV(handle, key, iv), LARK_ERR_NO_SESSION_KEY);
    EXPECT_EQ(LARK_CRYPT_GetKeyAndIV(handle, &cipher, key, iv), LARK_ERR_NO_SESSION_KEY);
}

TEST(ChangeIvChain, DoesNotStartFromARefusedKey) {
    const Handle handle;
    ASSERT_EQ(LARK_CRYPT_SetEnvChangeIV(handle), LARK_OK);
    // This is one of DES's weak keys. Its length is right, so setting it succeeds, and it is
    // refused only when the first message needs the round keys.
    ASSERT_EQ(LARK_CRYPT_SetKeyAndIV(handle, LARK_CIPHER_DES, In(hex("0101010101010101")), In(noise(8))), LARK_OK);
    Out out, iv;
    EXPECT_EQ(LARK_CRYPT_Encrypt(handle, In("text"), out), LARK_ERR_GENERATE_KEY);
    // The failed start must not leave a state behind that could be saved.
    EXPECT_EQ(LARK_CRYPT_GetChangedKeyAndIV(handle, out, iv), LARK_ERR_NO_SESSION_KEY);
}

TEST(ChangeIvChain, RefusesAForgedKeyState) {
    for (const unsigned cipher : {LARK_CIPHER_AES128, LARK_CIPHER_ARIA128}) {
        const Handle handle, twin;
        startChain(handle, cipher);
        startChain(twin, cipher);
        // Brings both handles to the same point in the chain, so that their second messages can be
        // compared after the refusals.
        ASSERT_EQ(encrypt(handle, "first"), encrypt(twin, "first"));
        Out state, iv;
        ASSERT_EQ(LARK_CRYPT_GetChangedKeyAndIV(handle, state, iv), LARK_OK);

        // Noise has a count of rounds that would lead far beyond the round keys.
        for (const ByteString& forged : {noise(state.size()), noise(16), ByteString::concat({state, "x"})}) {
            EXPECT_EQ(LARK_CRYPT_SetChangedKeyAndIV(handle, cipher, In(forged), iv), LARK_ERR_BAD_KEY_LENGTH);
        }
        const unsigned longerKey = cipher + 1;
        EXPECT_EQ(LARK_CRYPT_SetChangedKeyAndIV(handle, longerKey, state, iv), LARK_ERR_BAD_KEY_LENGTH);
        EXPECT_EQ(LARK_CRYPT_SetChangedKeyAndIV(handle, cipher, state, In(noise(8))), LARK_ERR_BAD_IV_LENGTH);
        EXPECT_EQ(LARK_CRYPT_SetChangedKeyAndIV(handle, 0x99, state, iv), LARK_ERR_UNSUPPORTED_CIPHER);
        // After five refused calls or more the chain still stands where it did: the second message
        // goes on from the first as it does in twin.
        EXPECT_EQ(encrypt(handle, "second"), encrypt(twin, "second"));
    }
}

// A chain state restores the session's own cipher where it stands: the state of another cipher, or of another key
// length, never turns the session key into a key of that cipher.
TEST(ChangeIvChain, TakesNoStateOfAnotherCipherThanTheSessions) {
    const unsigned ciphers[] = {LARK_CIPHER_DES,     LARK_CIPHER_3DES,    LARK_CIPHER_SEED,
                                LARK_CIPHER_ARIA128, LARK_CIPHER_ARIA192, LARK_CIPHER_ARIA256,
                                LARK_CIPHER_AES128,  LARK_CIPHER_AES192,  LARK_CIPHER_AES256};
    for (const unsigned stateCipher : ciphers) {
        const Handle chain;
        // Generates the key because the nine ciphers differ in key and IV length, which
        // setSession's fixed 16 bytes would not fit.
        ASSERT_EQ(LARK_CRYPT_GenKeyAndIV(chain, stateCipher), LARK_OK);
        ASSERT_EQ(LARK_CRYPT_SetEnvChangeIV(chain), LARK_OK);
        encrypt(chain, "first");
        Out state, chainIv;
        ASSERT_EQ(LARK_CRYPT_GetChangedKeyAndIV(chain, state, chainIv), LARK_OK);
        for (const unsigned sessionCipher : ciphers) {
            if (sessionCipher == stateCipher) continue;
            SCOPED_TRACE(testing::Message()
                         << "state 0x" << std::hex << stateCipher << ", session 0x" << sessionCipher);
            const Handle handle, twin;
            ASSERT_EQ(LARK_CRYPT_GenKeyAndIV(handle, sessionCipher), LARK_OK);
            unsigned cipher = 0;
            Out key, iv;
            // Reads the generated key and IV back to give twin the same session, before handle is
            // offered the foreign state.
            ASSERT_EQ(LARK_CRYPT_GetKeyAndIV(handle, &cipher, key, iv), LARK_OK);
            ASSERT_EQ(LARK_CRYPT_SetKeyAndIV(twin, cipher, key, iv), LARK_OK);
            EXPECT_EQ(LARK_CRYPT_SetChangedKeyAndIV(handle, stateCipher, state, chainIv), LARK_ERR_BAD_KEY_LENGTH);
            EXPECT_EQ(encrypt(handle, "plain"), encrypt(twin, "plain"));
            // Equal ciphertext shows that the key still works as before; this shows that the
            // session has kept its cipher code too.
            ASSERT_EQ(LARK_CRYPT_GetKeyAndIV(handle, &cipher, key, iv), LARK_OK);
            EXPECT_EQ(cipher, sessionCipher);
        }
    }
}

// A saved state says what made it: offered as any other cipher's, with an IV of that cipher's length, without a
// session or with a session of the claimed cipher, it is refused and nothing changes; DES's and SEED's round keys are
// of one length and are told apart all the same. Each state is taken by its own cipher, and goes on as its chain.
TEST(ChangeIvChain, TakesAStateOnlyAsTheCipherThatMadeIt) {
    const unsigned ciphers[] = {LARK_CIPHER_DES,     LARK_CIPHER_3DES,    LARK_CIPHER_SEED,
                                LARK_CIPHER_ARIA128, LARK_CIPHER_ARIA192, LARK_CIPHER_ARIA256,
                                LARK_CIPHER_AES128,  LARK_CIPHER_AES192,  LARK_CIPHER_AES256};
    const auto startGenerated = [](const Handle& handle, unsigned cipher) {
        ASSERT_EQ(LARK_CRYPT_GenKeyAndIV(handle, cipher), LARK_OK);
        ASSERT_EQ(LARK_CRYPT_SetEnvChangeIV(handle), LARK_OK);
    };
    int refused = 0;
    for (const unsigned stateCipher : ciphers) {
        const Handle chain, follower;
        startGenerated(chain, stateCipher);
        encrypt(chain, "first");
        Out state, chainIv;
        ASSERT_EQ(LARK_CRYPT_GetChangedKeyAndIV(chain, state, chainIv), LARK_OK);
        // The counterpart to the refusals: under its own cipher the state is taken by a handle
        // without a session, and its next message equals the one the original chain produces.
        ASSERT_EQ(LARK_CRYPT_SetChangedKeyAndIV(follower, stateCipher, state, chainIv), LARK_OK);
        ASSERT_EQ(LARK_CRYPT_SetEnvChangeIV(follower), LARK_OK);
        EXPECT_EQ(encrypt(follower, "second"), encrypt(chain, "second"));
        for (const unsigned claimed : ciphers) {
            if (claimed == stateCipher) continue;
            SCOPED_TRACE(testing::Message() << "state 0x" << std::hex << stateCipher << " as 0x" << claimed);
            const Handle bare, keyed, twin;
            startGenerated(keyed, claimed);
            unsigned cipher = 0;
            Out key, iv;
            // The IV offered below is the one generated for the claimed cipher. Its length is
            // therefore right, and the refusal can only come from the state.
            ASSERT_EQ(LARK_CRYPT_GetKeyAndIV(keyed, &cipher, key, iv), LARK_OK);
            ASSERT_EQ(LARK_CRYPT_SetKeyAndIV(twin, cipher, key, iv), LARK_OK);
            ASSERT_EQ(LARK_CRYPT_SetEnvChangeIV(twin), LARK_OK);
            EXPECT_EQ(LARK_CRYPT_SetChangedKeyAndIV(bare, claimed, state, iv), LARK_ERR_BAD_KEY_LENGTH);
            EXPECT_EQ(LARK_CRYPT_SetChangedKeyAndIV(keyed, claimed, state, iv), LARK_ERR_BAD_KEY_LENGTH);
            Out out;
            // A refused state must not leave a handle that had no session with something it can
            // encrypt with.
            EXPECT_EQ(LARK_CRYPT_Encrypt(bare, In("plain"), out), LARK_ERR_NO_SESSION_KEY);
            EXPECT_EQ(encrypt(keyed, "plain"), encrypt(twin, "plain"));
            ++refused;
        }
    }
    // Nine ciphers, each offered as the eight others: 9 * 8 = 72. The count shows that no pair was
    // left out.
    EXPECT_EQ(refused, 72);
}

// What a state names is the caller's to write: DES's round keys under the name SEED's state gives, and the reverse,
// are refused all the same, by the round keys themselves, with and without a session of the named cipher.
TEST(ChangeIvChain, TakesNoRoundKeysOfAnotherCipherUnderItsName) {
    // Returns the state of a chain after one message and hands back the chain's IV through the
    // parameter. Both are copies, since the handle and its buffers end here.
    const auto savedState = [](unsigned cipher, ByteString& iv) {
        const Handle chain;
        EXPECT_EQ(LARK_CRYPT_GenKeyAndIV(chain, cipher), LARK_OK);
        EXPECT_EQ(LARK_CRYPT_SetEnvChangeIV(chain), LARK_OK);
        encrypt(chain, "first");
        Out state, chainIv;
        EXPECT_EQ(LARK_CRYPT_GetChangedKeyAndIV(chain, state, chainIv), LARK_OK);
        iv = chainIv.copy();
        return state.copy();
    };
    ByteString desIv, seedIv;
    const ByteString des = savedState(LARK_CIPHER_DES, desIv);
    const ByteString seed = savedState(LARK_CIPHER_SEED, seedIv);
    // The two states have to be equally long, or the splices below would be refused for their
    // length and prove nothing about the round keys.
    ASSERT_EQ(des.size(), seed.size());
    // Each forged state takes its first 6 bytes, which name the cipher, from the one state and the
    // rest from the other. The IV belongs to the named cipher, so it gives no ground for refusal.
    const struct {
        unsigned named;
        ByteString forged;
        const ByteString& iv;
    } rows[] = {
        {LARK_CIPHER_SEED, ByteString::concat({seed.view().first(6), des.view().from(6)}), seedIv},
        {LARK_CIPHER_DES, ByteString::concat({des.view().first(6), seed.view().from(6)}), desIv},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "named 0x" << std::hex << row.named);
        const Handle bare, keyed;
        ASSERT_EQ(LARK_CRYPT_GenKeyAndIV(keyed, row.named), LARK_OK);
        EXPECT_EQ(LARK_CRYPT_SetChangedKeyAndIV(bare, row.named, In(row.forged), In(row.iv)), LARK_ERR_BAD_KEY_LENGTH);
        EXPECT_EQ(LARK_CRYPT_SetChangedKeyAndIV(keyed, row.named, In(row.forged), In(row.iv)), LARK_ERR_BAD_KEY_LENGTH);
        Out out;
        // bare had no session before the refused state and must have none after it.
        EXPECT_EQ(LARK_CRYPT_Encrypt(bare, In("plain"), out), LARK_ERR_NO_SESSION_KEY);
    }
}

}  // namespace
}  // namespace Halyard::test
