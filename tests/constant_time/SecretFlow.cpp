// Run under Valgrind's memcheck, which reports every branch and every address that an undefined byte decides. Each
// check marks its secrets undefined, runs an operation, and marks the result defined before it looks at it. The pool
// marks its own output, so nonces, blinding factors and padding are secrets too.
//
// Valgrind's processor offers neither AVX-512 nor the SHA extensions, so the IFMA kernels and the SHA instructions go
// unchecked; it hides MULX/ADX but runs them, and the check gives them back where the machine has them. Also left out:
// DES-MAC and the portable SEED, ARIA, DES and AES, whose tables are indexed by the key and the data.

#include <valgrind/memcheck.h>

#include <gtest/gtest.h>

#include <fstream>

#include "CryptoCore/Engine.h"
#include "CryptoCore/bignum/Gcd.h"
#include "CryptoCore/bignum/ZephMontContext.h"
#include "CryptoCore/cipher/Cipher.h"
#include "CryptoCore/kcdsa/ZephKcdsaKey.h"
#include "CryptoCore/rsa/RsaOaepPss.h"
#include "CryptoCore/rsa/RsaPkcs1.h"
#include "NvCrypto/NvEncrypt.h"
#include "support/CpuPaths.h"
#include "support/Der.h"
#include "support/PublicKeyEngine.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

// A request to memcheck that changes only its record of the bytes, not the bytes themselves, so
// results can still be compared with known values. Outside Valgrind it does nothing.
void markSecret(const void* memory, size_t size) {
    VALGRIND_MAKE_MEM_UNDEFINED(memory, size);
}

// Marks the limbs alone. The limb count stays defined, so a loop bounded by it is not reported.
void markSecret(const ZephBigNum& number) {
    markSecret(number.limbs(), number.limbCount() * sizeof(Limb));
}

ByteString repeated(size_t size, u8 byte) {
    ByteString bytes = ByteString::zeros(size);
    std::fill_n(bytes.data(), size, byte);
    return bytes;
}

/// The bytes of a result that the operation makes public.
ByteString published(ByteView bytes) {
    // Must come before any comparison, and before the bytes go to code that branches on them, or
    // memcheck would report the test itself.
    VALGRIND_MAKE_MEM_DEFINED(bytes.data(), bytes.size());
    return ByteString(bytes);
}

// Makes the bytes defined, but not the answer whether there is a result. If an operation leaves
// that answer depending on undefined data, the branch below is reported, so it has to settle
// success or failure as a defined value.
std::optional<ByteString> published(const std::optional<NumberBytes>& result) {
    if (!result) return std::nullopt;
    return published(result->view());
}

// Reads the kernel's list instead of asking the processor, because Valgrind answers that query
// itself. The first line of flags decides; a file that cannot be read counts as no ADX.
bool machineHasAdx() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        // The added space lets the name match even as the last flag, and the spaces around it keep
        // it from matching inside a longer one.
        if (line.starts_with("flags")) return (line + ' ').find(" adx ") != std::string::npos;
    }
    return false;
}

// Set during static initialisation, before the tests run, in the feature word that the whole
// process shares. The machine is asked first because a kernel that uses ADX would hit an illegal
// instruction on a processor without it.
const bool g_adxRestored = [] {
    using platform::CpuFeature;
    if (!machineHasAdx() || !platform::cpuHas(CpuFeature::Bmi2)) return false;
    platform::detail::g_cpuFeatures |= static_cast<u32>(CpuFeature::Adx);
    return true;
}();

TEST(SecretFlow, RunsUnderMemcheckOnEveryKernelItCan) {
    EXPECT_TRUE(RUNNING_ON_VALGRIND) << "the checks below mean something only under valgrind";
    // Where the bit was restored both features must show; where it was not, they must not both
    // show.
    EXPECT_EQ(platform::cpuHas(platform::CpuFeature::Bmi2 | platform::CpuFeature::Adx), g_adxRestored);
}

// Builds padded RSA blocks by hand, good and spoiled, for a 1024-bit key. The tests either encrypt
// a block with the public key, so that the private operation brings it back, or hand it straight
// to the decoder. Private numbers are marked secret only in the keys that secretKey returns, so
// the fixture's own key can encrypt and verify.
class SecretRsa : public testing::Test {
protected:
    static constexpr size_t kLength = 128;

    /// 00 02, nonzero padding, 00, `message`; `corrupt` spoils one byte at the given place.
    static ByteString pkcs1Block(ByteView message, std::optional<std::pair<size_t, u8>> corrupt = {}) {
        // Three bytes are fixed: the two of the header and the separator. A message of 16 bytes
        // therefore gets 128 - 3 - 16 = 109 bytes of padding. An index for the corrupt byte counts
        // from the start of the whole block.
        ByteString block = ByteString::concat({hex("0002"), repeated(kLength - 3 - message.size(), 0x5A)});
        block += ByteString::concat({hex("00"), message});
        if (corrupt) block[corrupt->first] = corrupt->second;
        return block;
    }

    /// RFC 3447, 7.1.1, with SHA-1, an empty label and a fixed seed.
    static ByteString oaepBlock(ByteView message, u8 separator = 0x01) {
        constexpr size_t kDigest = 20;
        const Digest labelHash = Hash::digest(HashType::Sha1, {});
        ByteString seed = repeated(kDigest, 0x42);
        // The zeros fill the block up to its length: with 16 bytes of message there are 128 - 40 -
        // 2 - 16 = 70, and the data block has 20 + 70 + 1 + 16 = 107 bytes.
        ByteString db = ByteString::concat({labelHash, repeated(kLength - 2 * kDigest - 2 - message.size(), 0)});
        db += ByteString::concat({ByteView(&separator, 1), message});
        // The order matters: the seed is masked with the data block that is already masked. A
        // decoder undoes the two steps in reverse, so swapping them would give a block it cannot
        // open.
        mask(db, seed);
        mask(seed, db);
        return ByteString::concat({hex("00"), seed, db});
    }

    /// data ^= MGF1(seed)
    static void mask(ByteString& data, ByteView seed) {
        // Each round yields 20 bytes, so a data block of 107 bytes takes six rounds and uses 7
        // bytes of the last. Only the low byte of the counter is filled in, which is enough for
        // 256 rounds.
        for (size_t at = 0, counter = 0; at < data.size(); ++counter) {
            const u8 counterBytes[] = {0, 0, 0, static_cast<u8>(counter)};
            const Digest piece = Hash(HashType::Sha1).update(seed).update(counterBytes).finish();
            for (size_t i = 0; i < piece.size() && at < data.size(); ++i) data[at++] ^= piece[i];
        }
    }

    ByteString encrypted(ByteView block) const { return ByteString(key.applyPublic(block).value().view()); }

    /// The key with every private number secret; `crt` false leaves it the private exponent alone.
    ZephRsaKey secretKey(bool crt = true) const {
        ZephRsaKey secret = key;
        if (!crt) secret.primes[0].coefficient = 0;
        markSecret(secret.privateExponent);
        // Only the primes in use are marked. The modulus and the public exponent stay defined, as
        // they are public and may decide branches.
        for (const ZephRsaKey::Prime& prime : std::span(secret.primes).first(secret.primeCount)) {
            for (const ZephBigNum* number : {&prime.value, &prime.exponent, &prime.coefficient}) markSecret(*number);
        }
        return secret;
    }

    // The third component of the private key structure is an OCTET STRING, and its contents are
    // the RSA key itself.
    const ZephRsaKey key = ZephRsaKey::decodePrivate(derContents(derAt(TestPki::rsa1024().key, {2}))).value();
};

TEST_F(SecretRsa, DecryptsAndChecksPaddingWithoutBranchingOnTheBlock) {
    const ByteString message(ByteView("a secret message"));
    // The index of the 00 before the message: 128 - 16 - 1 = 111, right after the 2 bytes of
    // header and 109 of padding.
    const size_t separator = kLength - message.size() - 1;
    const struct {
        ByteString block;
        bool pkcs1;
        // Nothing here means that the block must be refused. An empty view is different: the block
        // must open and give an empty message.
        std::optional<ByteView> opened;
    } cases[] = {
        {pkcs1Block(message), true, message},
        {pkcs1Block({}), true, ByteView()},
        {pkcs1Block(message, std::pair(1, 1)), true, {}},             // the type of a signature
        {pkcs1Block(message, std::pair(5, 0)), true, {}},             // too little padding
        {pkcs1Block(message, std::pair(0, 1)), true, {}},             // not below 2^(8(k-1))
        {pkcs1Block(message, std::pair(separator, 0x5A)), true, {}},  // no separator
        {oaepBlock(message), false, message},
        {oaepBlock({}), false, ByteView()},
        {oaepBlock(message, 0x02), false, {}},
    };
    // A failed ASSERT leaves only the lambda, so the remaining processor paths still run.
    onEveryCpuPath([&] {
        for (const bool crt : {true, false}) {
            const ZephRsaKey secret = secretKey(crt);
            for (const auto& [block, pkcs1, expected] : cases) {
                // The ciphertext stays defined, since whoever sends it knows it. What the private
                // operation makes of it becomes undefined through the key.
                const ByteString ciphertext = encrypted(block);
                const std::optional<ByteString> opened =
                    published(pkcs1 ? zephRsaPkcs1Decrypt(secret, ciphertext)
                                    : zephRsaOaepDecrypt(secret, HashType::Sha1, ciphertext));
                ASSERT_EQ(opened.has_value(), expected.has_value());
                if (opened) {
                    EXPECT_EQ(opened->view(), *expected);
                }
            }
        }
    });
}

// A token's raw RSA gives the block itself, which is as secret as the key: its decoding may not branch on it either.
TEST_F(SecretRsa, DecodesATokensRawBlockWithoutBranchingOnIt) {
    const ByteString message(ByteView("a secret message"));
    const struct {
        ByteString block;
        bool pkcs1;
        std::optional<ByteView> opened;
    } cases[] = {
        {pkcs1Block(message), true, message},
        {pkcs1Block(message, std::pair(1, 1)), true, {}},
        {pkcs1Block(message, std::pair(kLength - message.size() - 1, 0x5A)), true, {}},
        {oaepBlock(message), false, message},
        {oaepBlock(message, 0x02), false, {}},
    };
    for (const auto& [block, pkcs1, expected] : cases) {
        ByteString secret = block;
        // Here no key is involved, so the block itself is marked, in a copy; the expected message
        // stays defined for the comparison.
        markSecret(secret.data(), secret.size());
        const std::optional<ByteString> opened =
            published(pkcs1 ? zephRsaPkcs1Unpad(secret) : zephRsaOaepDecode(HashType::Sha1, HashType::Sha1, secret));
        ASSERT_EQ(opened.has_value(), expected.has_value());
        if (opened) {
            EXPECT_EQ(opened->view(), *expected);
        }
    }
}

TEST_F(SecretRsa, SignsWithoutBranchingOnTheKey) {
    // The digest is left defined: what is signed is public, and only the key and the random bytes
    // are secret.
    const Digest digest = Hash::digest(HashType::Sha256, "signed");
    onEveryCpuPath([&] {
        const ZephRsaKey secret = secretKey();
        const std::optional<ByteString> pkcs1 = published(zephRsaSign(secret, HashType::Sha256, digest));
        const std::optional<ByteString> pss = published(zephRsaPssSign(secret, HashType::Sha256, digest));
        ASSERT_TRUE(pkcs1 && pss);
        // Verification may branch on the signature, so it gets the published copy and the key
        // without secret marks.
        EXPECT_TRUE(zephRsaVerify(key, HashType::Sha256, digest, *pkcs1));
        EXPECT_TRUE(zephRsaPssVerify(key, HashType::Sha256, {HashType::Sha256, digest.size()}, digest, *pss));
    });
}

TEST(SecretKcdsa, SignsWithoutBranchingOnTheKeyOrTheNonce) {
    const Identity& erin = TestPki::kcdsa1024();
    // The parameters of the key's algorithm, three INTEGERs in the order p, q, g.
    const std::vector<ByteString> domain = derChildren(derAt(erin.key, {1, 1}));
    const ZephBigNum p = bigNum(derContents(domain[0])), q = bigNum(derContents(domain[1]));
    const ZephBigNum g = bigNum(derContents(domain[2]));
    // Two layers come off: the OCTET STRING that holds the private key, then the INTEGER inside
    // it.
    const ZephBigNum x = bigNum(derContents(derContents(derAt(erin.key, {2}))));
    const ZephMontContext modP(p);
    // KCDSA defines the public key with the inverse of the private one: y = g^(1/x mod q) mod p.
    // It is worked out here before any marking, so this arithmetic is not under test and may use
    // the public power.
    const ZephBigNum y = modP.toNumber(modP.publicPower(modP.toResidue(g), zephBnModInverse(x, q).value()));
    // Zero in place of x: verification gets by without the private key.
    const ZephKcdsaKey publicKey{{p, q, g}, 0, y};

    onEveryCpuPath([&] {
        for (const KcdsaForm form : {KcdsaForm::Standard, KcdsaForm::Variant}) {
            ZephKcdsaKey secret{{p, q, g}, x, y};
            // Only x is marked. The domain and y stay defined, and the nonce is secret because the
            // pool marks its output.
            markSecret(secret.x);
            u8 room[128];
            OutputBuffer signature(room);
            // The result code is compared here, so it must not depend on undefined data.
            ASSERT_EQ(secret.sign(HashType::Sha1, form, "signed", signature), ZCRV_OK);
            EXPECT_EQ(publicKey.verify(HashType::Sha1, form, "signed", published(signature.view())), ZCRV_OK);
        }
    });
}

// The padding of a key file that a password opens: whoever changes the file chooses the last block, and its padding
// must not show in the time.
TEST(SecretPadding, FindsThePaddingOfAKeyFileWithoutBranchingOnIt) {
    for (const size_t block : {size_t{8}, size_t{16}}) {
        for (int last = 0; last < 256; last += 17) {
            for (const u8 filler : {u8{0x00}, u8{0x01}, static_cast<u8>(last)}) {
                ByteString plain = repeated(3 * block, filler);
                plain[plain.size() - 1] = static_cast<u8>(last);
                size_t expected = last >= 1 && static_cast<size_t>(last) <= block ? static_cast<size_t>(last) : 0;
                for (size_t i = 0; i < expected; ++i) {
                    if (plain[plain.size() - 1 - i] != last) expected = 0;
                }
                // Marked only now, because the loop above branches on these same bytes to find the
                // expected length.
                markSecret(plain.data(), plain.size());
                size_t found = NvEncrypt::paddingLength(plain, block);
                // The length is computed from secret bytes and so is undefined itself; without
                // this the comparison below would be reported.
                VALGRIND_MAKE_MEM_DEFINED(&found, sizeof found);
                EXPECT_EQ(found, expected) << block << " " << last;
            }
        }
    }
}

TEST(SecretMac, ComparesWithoutBranchingOnTheKeyOrTheMac) {
    const struct {
        AlgorithmId id;
        size_t keyLength;
        const char* mac;
    } cases[] = {
        // "Hi There" under 0x0b bytes: RFC 2202 and RFC 4231, test case 1
        {AlgorithmId::HmacMd5, 16, "9294727a3638bb1c13f48ef8158bfc9d"},
        {AlgorithmId::HmacSha1, 20, "b617318655057264e28bc0b6fb378c8ef146be00"},
        {AlgorithmId::HmacSha256, 20, "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
    };
    onEveryCpuPath([&] {
        for (const auto& [id, keyLength, macHex] : cases) {
            const ByteString mac = hex(macHex);
            // A flipped bit in the first byte, then in the last, then no change at all: an index
            // equal to the size leaves the MAC intact.
            for (const size_t wrong : {size_t{0}, mac.size() - 1, mac.size()}) {
                ByteString given = mac;
                if (wrong < given.size()) given[wrong] ^= 0x80;
                const ByteString key = repeated(keyLength, 0x0b);
                // The given MAC stays defined. The one computed from the key is undefined, and so
                // is every comparison of the two until the operation publishes its answer.
                markSecret(key.data(), key.size());
                EXPECT_EQ(ZCRV_VerifyMAC(key, id, given, "Hi There"), wrong < given.size() ? 3116 : 0);
            }
        }
    });
}

TEST(SecretAes, RunsWithoutTablesOnAesNi) {
    using platform::CpuFeature;
    // Without these instructions the cipher would fall back on tables indexed by the key, and
    // every lookup would be reported.
    ASSERT_TRUE(platform::cpuHas(CpuFeature::AesNi)) << "the processor, or Valgrind, offers no AES-NI";
    const ByteString block = hex("00112233445566778899aabbccddeeff");
    const struct {
        AlgorithmId id;
        const char *key, *ciphertext;
    } cases[] = {
        // FIPS 197, C.1 to C.3
        {AlgorithmId::Aes128, "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {AlgorithmId::Aes192, "000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {AlgorithmId::Aes256, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "8ea2b7ca516745bfeafc49904b496089"},
    };
    // Not run on every processor path, because the portable one hides AES-NI as well.
    for (const auto& [id, keyHex, ciphertextHex] : cases) {
        const ByteString key = hex(keyHex);
        markSecret(key.data(), key.size());
        Cipher cipher(*findCipher(id));
        ASSERT_TRUE(cipher.setKey(key));
        // Three equal blocks, so that more than one block goes through a single call.
        ByteString data = ByteString::concat({block, block, block});
        markSecret(data.data(), data.size());
        for (const CipherMode mode : {CipherMode::Ecb, CipherMode::Cbc}) {
            u8 chain[16] = {};
            ByteString out = ByteString::zeros(data.size());
            cipher.encrypt(mode, chain, data, out.data());
            // The ciphertext is public, so decryption starts from defined input and only the key
            // is still secret.
            const ByteString sealed = published(out);
            if (mode == CipherMode::Ecb) {
                EXPECT_EQ(sealed.view().first(16), hex(ciphertextHex));
            }
            // Decryption has to start from the same zero chain as encryption, whatever encryption
            // left in it.
            std::fill_n(chain, 16, 0);
            ByteString back = ByteString::zeros(data.size());
            cipher.decrypt(mode, chain, sealed, back.data());
            EXPECT_EQ(published(back), ByteString::concat({block, block, block}));
        }
    }
}

}  // namespace
}  // namespace Halyard::test
