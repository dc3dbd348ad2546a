/*
 * Runs the symmetric ciphers of the engine through key scheduling, encryption and decryption and
 * compares bytes and result codes. Most checks go through KeyedCipher, whose key state and IV are
 * handed to the engine as writable memory, so a copy taken beforehand gives the other direction
 * the same starting point. Refusals of the key schedule are checked through scheduleResult
 * instead, because the KeyedCipher constructor already expects success. Known answers and chaining
 * are repeated on each CPU path, while padding and refusals run once.
 */
#include "CryptoCore/KeyedCipher.h"
#include "support/CpuPaths.h"

namespace Halyard::test {
namespace {

using enum AlgorithmId;
using enum CipherMode;

// Thirty-two bytes are enough for the longest key scheduled here, that of Aes256. Ciphers with
// shorter keys are handed the same bytes, so the key schedule must accept a key that is longer
// than it needs.
const ByteString kKey = noise(32, 1);
const ByteString kIv = noise(16, 2);

// Returns the bare result code and drops the key state with its storage. A smaller room makes the
// output buffer too short on purpose; with the default, only the identifier and the key can cause
// a refusal.
ResultCode scheduleResult(AlgorithmId id, ByteView key, size_t room = kMaxKeyStateLength) {
    ByteString storage = ByteString::zeros(room);
    OutputBuffer keyState({storage.data(), room});
    return ZCRV_GenerateKey(keyState, id, key);
}

TEST(Cipher, GivesThePublishedAnswersFromKeyStatesOfTheKnownSizes) {
    // One string serves several key lengths, since a cipher uses just the leading bytes it needs:
    // Aes128 takes 00 to 0f, Aes192 goes on to 17.
    const char* counting = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
    const char* block = "00112233445566778899aabbccddeeff";
    const struct {
        AlgorithmId id;
        size_t keyStateLength;
        const char *key, *plain, *cipher;
    } cases[] = {
        {Des, 128, "0123456789abcdef", "4e6f772069732074", "3fa40e8a984d4815"},
        {TripleDes, 384, "0123456789abcdef23456789abcdef01456789abcdef0123", "5468652071756663", "a826fd8ce53b855f"},
        {Rc2_64, 128, "ffffffffffffffff", "ffffffffffffffff", "278b27e42e2f0d49"},
        {Rc4, 1032, "0102030405", "00000000", "b2396305"},
        {Seed, 128, counting, "00000000000000000000000000000000", "c11f22f20140505084483597e4370f43"},
        {Aria128, 548, counting, block, "d718fbd6ab644c739da95f3be6451778"},
        {Aria256, 548, counting, block, "f92bd7c79fb72e2f2b8f80c1972d24fc"},
        {Aes128, 488, counting, block, "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {Aes192, 488, counting, block, "dda97ca4864cdfe06eaf70a0ec0d7191"},
    };
    onEveryCpuPath([&] {
        for (const auto& c : cases) {
            // The copy is made before the first call, so the receiver starts from the untouched
            // key state. For Rc4 this matters, as encrypting moves the sender on and the same
            // state could not decrypt afterwards.
            KeyedCipher sender({c.id, Ecb}, hex(c.key), kIv), receiver = sender;
            EXPECT_EQ(sender.keyState.size(), c.keyStateLength);
            EXPECT_EQ(sender.encrypt(hex(c.plain)), hex(c.cipher));
            EXPECT_EQ(receiver.decrypt(hex(c.cipher)), hex(c.plain));
            // ECB has no chain, so an IV that was passed in must come back unchanged.
            EXPECT_EQ(sender.iv, kIv);
        }
    });
}

TEST(Cipher, ContinuesAChainFromWhatItWritesBack) {
    const ByteString plain = noise(16 * 37);
    const CipherSpec specs[] = {{Des, Ofb},    {Des, Cfb}, {TripleDes, Cbc}, {Seed, Cbc}, {Aria192, Cbc},
                                {Aes256, Cbc}, {Rc4}};
    onEveryCpuPath([&] {
        for (const CipherSpec& spec : specs) {
            KeyedCipher sender(spec, kKey, kIv), receiver = sender;
            // The whole message is encrypted by a temporary copy. Using the sender itself would
            // advance its chain, and the pieces below would no longer start at the beginning.
            const ByteString whole = KeyedCipher(sender).encrypt(plain);
            size_t at = 0;
            // The pieces add up to the 592 bytes of the message: 16 + 0 + 304 + 272. Each is a
            // whole number of blocks because no padding is set, and the empty one must leave the
            // chain where it was.
            for (const size_t length : {16, 0, 16 * 19, 16 * 17}) {
                EXPECT_EQ(sender.encrypt(plain.view().sub(at, length)), whole.view().sub(at, length));
                EXPECT_EQ(receiver.decrypt(whole.view().sub(at, length)), plain.view().sub(at, length));
                at += length;
            }
        }
    });
}

TEST(Cipher, AddsEachPaddingAndRemovesThoseThatCanBeTold) {
    using enum PaddingType;
    const struct {
        PaddingType type;
        const char *afterFive, *afterEight;
        bool removed;
    } cases[] = {
        {Zeros, "000000", "0000000000000000", false},       {OneAndZeros, "800000", "8000000000000000", true},
        {Alternating, "555555", "5555555555555555", false}, {Ones, "ffffff", "ffffffffffffffff", false},
        {Pkcs5, "030303", "0808080808080808", true},        {Pkcs7, "030303", "0808080808080808", true},
        {Ssl, "020202", "0707070707070707", true},          {Tls, "020202", "0707070707070707", true},
    };
    for (const auto& c : cases) {
        for (const CipherMode mode : {Cbc, Ofb}) {
            // With blocks of 8 bytes, five bytes leave three to fill, while eight bytes get a
            // whole further block. The first text ends in 80 itself, so taking OneAndZeros off 80
            // 00 80 00 80 80 00 00 must stop after a single 80.
            for (const auto& [data, padding] :
                 {std::pair{"8000800080", c.afterFive}, {"0102030405060708", c.afterEight}}) {
                const ByteString padded = ByteString::concat({hex(data), hex(padding)});
                const ByteString cipher = KeyedCipher({Des, mode, c.type}, kKey, kIv).encrypt(hex(data));
                // Decrypting without a padding type shows the filler as it was encrypted. The next
                // check names the type, and there the kinds that cannot be told from data must
                // stay in place.
                EXPECT_EQ(KeyedCipher({Des, mode}, kKey, kIv).decrypt(cipher), padded);
                EXPECT_EQ(KeyedCipher({Des, mode, c.type}, kKey, kIv).decrypt(cipher), c.removed ? hex(data) : padded);
            }
        }
    }
    KeyedCipher random({Seed, Ecb, Random}, kKey);
    // Key and input are the same both times and ECB carries nothing over between calls, so only
    // the random filler can make the two results differ.
    EXPECT_NE(random.encrypt("a"), random.encrypt("a"));
    // Rc4 works on single bytes, so its padding is a whole block of one: 10 bytes become 11.
    EXPECT_EQ(KeyedCipher({Rc4, Cbc, Pkcs5}, kKey).encrypt("0123456789").size(), 11U);
}

TEST(Cipher, RefusesAWrongPaddingAndKeepsTheChain) {
    using enum PaddingType;
    // Pkcs5 ends in the number of filler bytes, which must be 1 to 8 and stand in each of them: 02
    // 03 03 fails. Ssl ends in that number less one, so 08 would mean nine bytes, more than a
    // block, and ff would wrap to zero if the sum were kept in a byte. OneAndZeros needs an 80
    // before the trailing zeros, and there the last row has 01.
    const std::pair<PaddingType, const char*> cases[] = {
        {Pkcs5, ""},
        {Pkcs5, "0101010101010100"},
        {Pkcs5, "0909090909090909 0909090909090909"},
        {Pkcs5, "0303030303020303"},
        {Pkcs5, "0708080808080808"},
        {Pkcs5, "040404"},
        {Ssl, ""},
        {Ssl, "0808080808080808 0808080808080808"},
        {Ssl, "0202020202010202"},
        {Ssl, "ffffffffffffffff"},
        {OneAndZeros, ""},
        {OneAndZeros, "0000000000000000"},
        {OneAndZeros, "0000008000010000"},
    };
    for (const auto& [type, plain] : cases) {
        KeyedCipher receiver({Des, Cfb, type}, kKey, kIv);
        // The sender sets no padding type, so the listed bytes are encrypted as they stand. CFB
        // also takes the text of three bytes, which is not a whole block.
        receiver.decrypt(KeyedCipher({Des, Cfb}, kKey, kIv).encrypt(hex(plain)));
        EXPECT_EQ(receiver.result, 3114) << plain;
        // After a refusal the caller's IV still has its old value, so the chain has not moved.
        EXPECT_EQ(receiver.iv, kIv);
    }
}

TEST(Cipher, NamesTheStageAndCauseOfARefusal) {
    const struct {
        int expected;
        AlgorithmId id;
        // Applied after the constructor has made a valid key state for the identifier in CBC mode,
        // so the change it makes is the sole cause of the refusal.
        void (*spoil)(KeyedCipher&);
        // Sixteen bytes are whole blocks for all ciphers in the table. Five or 20 leave a partial
        // block, which gives 3110 without padding; if the output is too small as well, 3103 comes
        // first.
        size_t length = 16;
    } cases[] = {
        {1105, TripleDes, [](KeyedCipher& c) { c.spec.id = TwoKeyTripleDes; }},
        {1104, Des, [](KeyedCipher& c) { c.spec.id = Rsa2048; }},
        {1104, Seed, [](KeyedCipher& c) { c.spec.mode = Ofb; }},
        {1104, Aria128, [](KeyedCipher& c) { c.spec.mode = Cfb; }},
        {1104, Des, [](KeyedCipher& c) { c.spec.mode = PublicKey; }},
        {0, Rc4, [](KeyedCipher& c) { c.spec.mode = PublicKey, c.iv.clear(); }},
        {1107, Seed, [](KeyedCipher& c) { c.keyState.setLength(127); }},
        {1109, Seed, [](KeyedCipher& c) { c.iv.setLength(15); }},
        {1109, Aes128, [](KeyedCipher& c) { c.spec.mode = Ecb, c.iv.clear(); }},
        {0, Aria128, [](KeyedCipher& c) { c.spec.mode = Ecb, c.iv.clear(); }},
        {2103, Des, [](KeyedCipher& c) { c.spareRoom = -1; }},
        {3103, Seed, [](KeyedCipher& c) { c.spareRoom = 0; }, 5},
        {3110, TripleDes, [](KeyedCipher&) {}, 5},
        {3110, Aes128, [](KeyedCipher&) {}, 20},
        // Callers can bring a key state of their own, whose count of rounds must not lead outside it.
        {2107, Aes128, [](KeyedCipher& c) { c.keyState = noise(488); }},
        {2107, Aria128, [](KeyedCipher& c) { c.keyState = noise(548); }},
        {0, Rc4, [](KeyedCipher& c) { c.keyState = noise(1032); }},
    };
    for (const auto& c : cases) {
        KeyedCipher sender({c.id, Cbc}, kKey, kIv);
        c.spoil(sender);
        // Copied after the spoiling, so that both directions meet the same bad argument and must
        // answer with the same code.
        KeyedCipher receiver = sender;
        sender.encrypt(noise(c.length));
        receiver.decrypt(noise(c.length));
        EXPECT_EQ(sender.result, c.expected) << "case " << &c - cases;
        EXPECT_EQ(receiver.result, c.expected) << "case " << &c - cases;
    }
}

TEST(Cipher, RefusesKeysThatAreShortOrWeak) {
    // Each limit is missed by one: Aes256 needs 32 key bytes, and an AES key state takes 488
    // bytes, not 487.
    EXPECT_EQ(scheduleResult(Aes256, noise(31)), ZCRV_INVALID_DATA);
    EXPECT_EQ(scheduleResult(Rc4, {}), ZCRV_INVALID_DATA);
    EXPECT_EQ(scheduleResult(Aes256, kKey, 487), ZCRV_NOT_ENOUGH_BUFFER);
    EXPECT_EQ(scheduleResult(Rsa2048, kKey), ZCRV_INVALID_ALGORITHM);

    // The weak and semi-weak keys are those whose two key registers repeat after two bits. In the key, each register
    // shows as one of four patterns; the last bit of every byte is odd parity.
    const u8 firstHalf[2][2] = {{0x01, 0x1f}, {0xe0, 0xfe}}, secondHalf[2][2] = {{0x01, 0x0e}, {0xf1, 0xfe}};
    for (int pattern = 0; pattern < 16; ++pattern) {
        u8 weak[8];
        for (int i = 0; i < 8; ++i) {
            // Bits 0 and 1 of the pattern choose the even bytes, bits 2 and 3 the odd ones; the
            // lower bit of each pair picks the row, the upper the column. Pattern 6 gives 1f e0 1f
            // e0 0e f1 0e f1.
            const int bits = pattern >> (i % 2 * 2);
            weak[i] = (i < 4 ? firstHalf : secondHalf)[bits & 1][bits >> 1 & 1];
        }
        EXPECT_EQ(scheduleResult(Des, weak), ZCRV_INVALID_KEY);
        ByteString triple = kKey;
        // The weak part moves through the first, second and third 8 bytes of the key, as one weak
        // part is enough for a refusal wherever it stands.
        triple.write(pattern % 3 * 8, weak);
        EXPECT_EQ(scheduleResult(TripleDes, triple), ZCRV_INVALID_KEY);
    }
    EXPECT_EQ(scheduleResult(Des, ByteString::zeros(8)), ZCRV_OK);
}

}  // namespace
}  // namespace Halyard::test
