/*
 * Checks the cipher engine against published vectors and against OpenSSL. The vector tests read a
 * file, build the key from whichever fields it has, then encrypt and decrypt from the same
 * starting state. The peer tests compare the engine with an OpenSSL helper over many lengths, and
 * use that helper to rebuild SEED with 64-bit feedback and the DES MAC step by step. AES and the
 * batch comparison are repeated on every CPU path, so the accelerated and plain code must agree.
 */
#include <openssl/evp.h>

#include "CryptoCore/KeyedCipher.h"
#include "support/CpuPaths.h"
#include "support/peers/Libcrypto.h"
#include "support/peers/Vectors.h"

namespace Halyard::test {
namespace {

using enum AlgorithmId;
using enum CipherMode;

ByteString keyOf(const TestVector& v) {
    if (v.has("KEY")) return v.bytes("KEY");
    // One key is given for all three parts. Encrypting, decrypting and encrypting with equal keys
    // amounts to a single DES encryption.
    if (v.has("KEYs")) return ByteString::concat({v.bytes("KEYs"), v.bytes("KEYs"), v.bytes("KEYs")});
    return ByteString::concat({v.bytes("KEY1"), v.bytes("KEY2"), v.bytes("KEY3")});
}

void expectVectors(AlgorithmId id, CipherMode mode, const std::string& file) {
    for (const TestVector& v : readVectors("ciphers/" + file)) {
        // A record without an IV gets an arbitrary one, and the expected result must not depend on
        // it.
        const ByteString iv = v.has("IV") ? v.bytes("IV") : noise(16);
        KeyedCipher sender({id, mode}, keyOf(v), iv);
        // Some records describe output further along the key stream. Encrypting that many zero
        // octets moves the cipher to the right position, and the output is dropped.
        if (v.has("OFFSET")) sender.encrypt(ByteString::zeros(v.number("OFFSET")));
        // The copy has to be taken after the skip and before the plaintext. Encryption changes the
        // chaining state, so a later copy would start decrypting from the wrong place.
        KeyedCipher receiver = sender;
        ASSERT_EQ(sender.encrypt(v.bytes("PLAINTEXT")), v.bytes("CIPHERTEXT")) << v.origin;
        ASSERT_EQ(receiver.decrypt(v.bytes("CIPHERTEXT")), v.bytes("PLAINTEXT")) << v.origin;
    }
}

TEST(CipherVectors, Aes) {
    onEveryCpuPath([] {
        for (const auto& [id, bits] : {std::pair{Aes128, "128"}, {Aes192, "192"}, {Aes256, "256"}}) {
            for (const std::string kind : {"GFSbox", "KeySbox", "MMT", "VarKey", "VarTxt"}) {
                expectVectors(id, Ecb, "AES/ECB/ECB" + kind + bits + ".rsp");
                expectVectors(id, Cbc, "AES/CBC/CBC" + kind + bits + ".rsp");
            }
        }
    });
}

// The other files of known answers use a weak key, which the engine refuses.
TEST(CipherVectors, DesAndTripleDes) {
    for (const std::string kind : {"MMT1", "MMT2", "MMT3", "permop", "subtab", "varkey"}) {
        expectVectors(TripleDes, Ecb, "3DES/ECB/TECB" + kind + ".rsp");
        expectVectors(TripleDes, Cbc, "3DES/CBC/TCBC" + kind + ".rsp");
        expectVectors(TripleDes, Cfb, "3DES/CFB/TCFB64" + kind + ".rsp");
    }
    expectVectors(Des, Ofb, "3DES/OFB/TOFBMMT1.rsp");
}

TEST(CipherVectors, SeedAndRc4) {
    expectVectors(Seed, Ecb, "SEED/rfc-4269.txt");
    expectVectors(Seed, Cbc, "SEED/rfc-4196.txt");
    for (const std::string bits : {"40", "56", "64", "80", "128", "192", "256"}) {
        expectVectors(Rc4, Ecb, "ARC4/rfc-6229-" + bits + ".txt");
    }
}

ByteString opensslEncrypt(const char* name, ByteView key, ByteView iv, ByteView input, bool pad) {
    // DES, RC2 and SEED belong to OpenSSL's legacy provider, and fetching them fails unless it is
    // loaded.
    loadLegacyProvider();
    const auto cipher = own<EVP_CIPHER_free>(EVP_CIPHER_fetch(nullptr, name, nullptr));
    const auto context = own<EVP_CIPHER_CTX_free>(EVP_CIPHER_CTX_new());
    // The first call sets the cipher without a key, because the RC2 key length and effective bits
    // must be fixed before the key is expanded. The second call then supplies key and IV.
    requireLibcrypto(EVP_EncryptInit_ex(context.get(), cipher.get(), nullptr, nullptr, nullptr));
    if (std::string_view(name).starts_with("RC2")) {
        requireLibcrypto(EVP_CIPHER_CTX_set_key_length(context.get(), static_cast<int>(key.size())));
        // The effective strength follows the key given, so 5 octets make 40 bits.
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_SET_RC2_KEY_BITS, static_cast<int>(8 * key.size()), nullptr);
    }
    requireLibcrypto(EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.data(), iv.data()));
    EVP_CIPHER_CTX_set_padding(context.get(), pad);

    // Padding adds at most one block, and the largest block here is 16 octets.
    ByteString output = ByteString::zeros(input.size() + 16);
    int body = 0, last = 0;
    requireLibcrypto(EVP_EncryptUpdate(context.get(), output.data(), &body, input.data(), input.size()));
    requireLibcrypto(EVP_EncryptFinal_ex(context.get(), output.data() + body, &last));
    output.setLength(body + last);
    return output;
}

TEST(CipherPeer, AgreesWithOpenSslOnEveryLengthOfBatch) {
    const struct {
        const char* name;
        AlgorithmId id;
        CipherMode mode;
        size_t keyLength;
    } cases[] = {
        {"DES-ECB", Des, Ecb, 8},
        {"DES-CBC", Des, Cbc, 8},
        {"DES-CFB", Des, Cfb, 8},
        {"DES-OFB", Des, Ofb, 8},
        {"DES-EDE3-CBC", TripleDes, Cbc, 24},
        {"SEED-CBC", Seed, Cbc, 16},
        {"RC2-ECB", Rc2_128, Ecb, 16},
        {"RC2-CFB", Rc2_128, Cfb, 16},
        {"RC2-CBC", Rc2_40, Cbc, 5},
        {"RC2-CBC", Rc2_64, Cbc, 8},
        {"RC2-CBC", Rc2_192, Cbc, 24},
        {"RC2-CBC", Rc2_256, Cbc, 32},
        {"ARIA-128-ECB", Aria128, Ecb, 16},
        {"ARIA-128-CBC", Aria128, Cbc, 16},
        {"ARIA-192-CBC", Aria192, Cbc, 24},
        {"ARIA-256-CBC", Aria256, Cbc, 32},
        {"AES-128-CBC", Aes128, Cbc, 16},
        {"AES-256-CBC", Aes256, Cbc, 32},
    };
    onEveryCpuPath([&] {
        for (const auto& c : cases) {
            // OpenSSL pads only in the block modes; in the others the lengths end in partial units.
            const bool pad = c.mode == Ecb || c.mode == Cbc;
            const CipherSpec spec = {c.id, c.mode, pad ? PaddingType::Pkcs5 : PaddingType::None};
            // A step of 7 shares no factor with 16, so the lengths 0, 7, 14 up to 595 reach every
            // remainder of a block as well as long runs.
            for (u32 length = 0; length < 600; length += 7) {
                // The IV is 16 octets for all ciphers. OpenSSL reads the first 8 for those with
                // 8-octet blocks, and the engine has to do the same.
                const ByteString key = noise(c.keyLength, length), iv = noise(16, length + 1), plain = noise(length);
                const ByteString expected = opensslEncrypt(c.name, key, iv, plain, pad);
                ASSERT_EQ(KeyedCipher(spec, key, iv).encrypt(plain), expected) << c.name << ' ' << length;
                ASSERT_EQ(KeyedCipher(spec, key, iv).decrypt(expected), plain) << c.name << ' ' << length;
            }
        }
    });
}

TEST(CipherPeer, SeedFeedsBackHalfABlock) {
    const ByteString key = noise(16, 1), iv = noise(16, 2), plain = noise(40, 3);
    ByteString history = iv;
    for (size_t at = 0; at < plain.size(); at += 8) {
        // The cipher input is the last 16 octets of IV and ciphertext so far, but just the first 8
        // octets of the result are used. Each round therefore moves the window by half a block,
        // and 40 octets take five rounds.
        const ByteString stream = opensslEncrypt("SEED-ECB", key, {}, history.view().last(16), false);
        for (size_t i = 0; i < 8; ++i) history += static_cast<u8>(plain[at + i] ^ stream[i]);
    }
    KeyedCipher sender({Seed, Cfb}, key, iv);
    EXPECT_EQ(sender.encrypt(plain), history.view().from(16));
    // The first 16 octets of the history are the IV, so the ciphertext starts behind them. The
    // last 16 are what the next call would have to encrypt.
    EXPECT_EQ(sender.iv, history.view().last(16));
    EXPECT_EQ(KeyedCipher({Seed, Cfb}, key, iv).decrypt(history.view().from(16)), plain);
}

TEST(CipherPeer, DesMacIsTheLastBlockOfZeroPaddedCbc) {
    const ByteString key = noise(8);
    for (const size_t length : {1, 8, 15, 512, 1029}) {
        const ByteString data = noise(length);
        // The negation wraps around in unsigned arithmetic, so the remainder is the number of
        // octets missing from the last block: 7 for length 1, 1 for 15, 3 for 1029 and 0 for 8 or
        // 512.
        const ByteString padded = ByteString::concat({data, ByteString::zeros(-length % 8)});
        u8 room[8];
        OutputBuffer mac(room);
        ASSERT_EQ(ZCRV_GenerateMAC(key, DesMac, mac, data), 0);
        // Padding is turned off in OpenSSL because the data already fills whole blocks; an added
        // block would become the last one and change the result.
        EXPECT_EQ(mac.view(), opensslEncrypt("DES-CBC", key, ByteString::zeros(8), padded, false).view().last(8));
    }
}

}  // namespace
}  // namespace Halyard::test
