#include <gtest/gtest.h>

#include "CryptoCore/hash/Hash.h"
#include "CryptoCore/rsa/RsaOaepPss.h"
#include "support/CpuPaths.h"
#include "support/Der.h"
#include "support/PublicKeyEngine.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

using enum AlgorithmId;
using enum CipherMode;

/// The PKCS#1 forms of a test identity's key.
struct Keys {
    explicit Keys(const Identity& identity)
        : privateKey(derContents(derAt(identity.key, {2}))),
          key(ZephRsaKey::decodePrivate(privateKey).value()),
          publicKey(derBigNums({key.modulus, key.publicExponent})) {}

    ByteString privateKey;
    ZephRsaKey key;
    ByteString publicKey;
};

class Rsa : public testing::Test {
protected:
    /// `head`, as many `filler` bytes as make a block for the small key, and `tail`.
    static ByteString block(std::string_view head, u8 filler, ByteView tail) {
        ByteString bytes = hex(head);
        bytes += std::vector<u8>(128 - bytes.size() - tail.size(), filler);
        return bytes += tail;
    }

    const Keys small{TestPki::rsa1024()};
    const Keys large{TestPki::alice()};
};

TEST_F(Rsa, EncryptsFromNothingUpToTheLongestMessage) {
    const struct {
        const Keys& keys;
        AlgorithmId id;
        CipherMode mode;
        size_t longest;
    } cases[] = {{small, Rsa1024, PublicKey, 117},
                 {small, Rsa1024, PrivateKey, 117},
                 {small, RsaOaep1024Sha1, PublicKey, 86},
                 {large, RsaOaep2048Sha256, PublicKey, 190}};
    onEveryCpuPath([&] {
        for (const auto& [keys, id, mode, longest] : cases) {
            const bool toOwner = mode == PublicKey;
            const ByteView there = toOwner ? keys.publicKey : keys.privateKey;
            const ByteView back = toOwner ? keys.privateKey : keys.publicKey;
            for (const size_t size : {size_t{0}, longest}) {
                const EngineOutput ciphertext = engineEncrypt(there, id, mode, ByteString::zeros(size));
                const EngineOutput message =
                    engineDecrypt(back, id, toOwner ? PrivateKey : PublicKey, ciphertext.bytes);
                EXPECT_EQ(message.result, 0);
                EXPECT_EQ(message.bytes, ByteString::zeros(size));
            }
            EXPECT_EQ(engineEncrypt(there, id, mode, ByteString::zeros(longest + 1)).result, 3110);
        }
    });
}

TEST_F(Rsa, ReportsEachMisuseAtItsStage) {
    const ByteView missing(nullptr, 300);
    EXPECT_EQ(engineEncrypt(small.publicKey, Rsa1024Sha1, PublicKey, "m").result, 1105);
    EXPECT_EQ(engineEncrypt(small.publicKey, Seed, PublicKey, "m").result, 1104);
    EXPECT_EQ(engineEncrypt(small.publicKey, Rsa1024, Cbc, "m").result, 1104);
    EXPECT_EQ(engineEncrypt(missing, Rsa1024, PublicKey, "m").result, 1106);
    EXPECT_EQ(engineEncrypt(small.publicKey, Rsa2048, PublicKey, "m").result, 1107);
    EXPECT_EQ(engineEncrypt(small.publicKey, Rsa1024, PublicKey, missing).result, 2108);
    EXPECT_EQ(engineEncrypt(small.privateKey, Rsa1024, PublicKey, "m").result, 2107);
    EXPECT_EQ(engineEncrypt(small.publicKey, Rsa1024, PublicKey, ByteString::zeros(1025)).result, 2103);
    EXPECT_EQ(engineEncrypt(small.publicKey, Rsa1024, PublicKey, "m", 127).result, 3103);
    EXPECT_EQ(engineEncrypt(large.publicKey, Rsa1024, PublicKey, "m", 255).result, 3103);
    EXPECT_EQ(engineEncrypt(small.privateKey, RsaOaep1024Sha1, PrivateKey, "m").result, 3110);
    EXPECT_EQ(engineDecrypt(small.privateKey, Rsa1024, PrivateKey, {}).result, 3110);

    for (const AlgorithmId id : {Sha1, Rsa1024, RsaOaep1024Sha1, RsaKeyPair1024, KcdsaGivenDomain, EcdhSecp160r1}) {
        EXPECT_EQ(engineSign(small.privateKey, id, "m").result, 1105);
    }
    EXPECT_EQ(engineSign(missing, Rsa1024Sha1, "m").result, 1106);
    EXPECT_EQ(engineSign(small.privateKey, Rsa1024Sha1, missing).result, 2108);
    EXPECT_EQ(engineSign(large.privateKey, Rsa1024Sha1, "m", 255).result, 3103);
    EXPECT_EQ(ZCRV_VerifyData(small.publicKey, Rsa2048Sha1, "s", "m"), 1107);
    EXPECT_EQ(ZCRV_VerifyData(small.publicKey, Rsa1024Sha1, missing, "m"), 3108);

    EXPECT_EQ(engineKeyPair(Seed).result, 105);
    EXPECT_EQ(engineKeyPair(Rsa512, {}, 200).result, 103);
}

TEST_F(Rsa, NeverReadsPastTheGivenKey) {
    forEachTruncation(small.privateKey,
                      [](ByteView key) { ASSERT_EQ(engineSign(key, Rsa1024Sha1, "m").result, 1107); });
    forEachTruncation(large.publicKey,
                      [](ByteView key) { ASSERT_EQ(ZCRV_VerifyData(key, Rsa512Sha1, "s", "m"), 1107); });
}

TEST_F(Rsa, RefusesUnsoundKeys) {
    const ZephBigNum& n = large.key.modulus;
    for (const ByteString& key :
         {derBigNums({0, n}), derBigNums({n + 1, 3}), derBigNums({n, n}), derBigNums({(ZephBigNum(1) << 3072) + 1, 3}),
          derReplace(large.publicKey, {0}, tlv(0x02, {std::vector<u8>(5000, 0x11)})), derBigNums({n, 1}),
          derBigNums({n, 65536}), ByteString(large.publicKey) += hex("05 00")}) {
        EXPECT_EQ(ZCRV_VerifyData(key, Rsa2048Sha1, "s", "m"), 1107);
    }
    for (size_t field = 2; field <= 8; ++field) {
        EXPECT_EQ(engineSign(derReplace(large.privateKey, {field}, derBigNum(n)), Rsa2048Sha1, "m").result, 1107);
    }
    EXPECT_EQ(engineSign(derReplace(large.privateKey, {4}, derBigNum(0)), Rsa2048Sha1, "m").result, 1107);
}

TEST_F(Rsa, WithholdsAFaultySignature) {
    const ByteString key = derReplace(small.privateKey, {6}, derBigNum(small.key.primes[0].exponent + 2));
    const EngineOutput signature = engineSign(key, Rsa1024Sha1, "m");
    EXPECT_EQ(signature.result, 3110);
    EXPECT_TRUE(signature.bytes.empty());
}

TEST_F(Rsa, VerifiesOnlyExactSignatureBlocks) {
    const ByteString digest(Hash::digest(HashType::Sha1, "m"));
    const ByteString bare = hex("00") += digest;
    const ByteString info = hex("00 3021 3009 06052B0E03021A 0500 0414") += digest;
    const std::pair<ByteString, int> cases[] = {
        {block("00 01", 0xFF, info), 0},
        {block("00 01", 0xFF, bare), 0},
        {block("00 01", 0xFF, ByteString(info) += u8{0}), 3116},
        {block("00 00 01", 0xFF, info), 3116},
        {block("01 01", 0xFF, info), 3116},
        {block("00 02", 0xFF, info), 3116},
        {block("00 01 FFFFFFFFFFFFFFFF FE", 0xFF, info), 3116},
        {block("00 01", 0xFF, {}), 3116},
    };
    for (const auto& [encoded, result] : cases) {
        EXPECT_EQ(ZCRV_VerifyData(small.publicKey, Rsa1024Sha1, small.key.applyPrivate(encoded).value(), "m"), result)
            << testing::PrintToString(encoded);
    }
}

TEST_F(Rsa, AnswersEveryBadEncryptionBlockAlike) {
    const auto decrypt = [&](ByteView encoded) {
        return engineDecrypt(small.privateKey, Rsa1024, PrivateKey, small.key.applyPublic(encoded).value()).result;
    };
    EXPECT_EQ(decrypt(block("00 02 1122334455667788 00", 0, {})), 0);
    for (const char* head : {"00 02 11223344556677 00", "00 02", "00 01 FFFFFFFFFFFFFFFF 00",
                             "01 02 1122334455667788 00", "00 00 02 1122334455667788 00"}) {
        EXPECT_EQ(decrypt(block(head, 0x55, {})), 3110) << head;
    }
}

TEST_F(Rsa, EveryByteOfAnOaepOrPssBlockCounts) {
    const ZephRsaKey& key = small.key;
    const NumberBytes oaep = key.applyPrivate(zephRsaOaepEncrypt(key, HashType::Sha1, "m").value()).value();
    const NumberBytes pss = key.applyPublic(engineSign(small.privateKey, RsaPss1024Sha1, "m").bytes).value();
    for (size_t i = 0; i < key.length(); ++i) {
        NumberBytes badOaep = oaep, badPss = pss;
        badOaep.span()[i] ^= 1;
        badPss.span()[i] ^= 1;
        EXPECT_FALSE(zephRsaOaepDecrypt(key, HashType::Sha1, key.applyPublic(badOaep).value())) << i;
        EXPECT_EQ(ZCRV_VerifyData(small.publicKey, RsaPss1024Sha1, key.applyPrivate(badPss).value(), "m"), 3116) << i;
    }
}

TEST_F(Rsa, TakesOnlyKBytesBelowTheModulus) {
    // A modulus of 8j + 1 bits leaves room to add n, and makes a leading zero byte common.
    const ZephRsaKey key = ZephRsaKey::generate(1025, 65537).value();
    u8 room[1024];
    OutputBuffer privateKey(room);
    ASSERT_EQ(key.encodePrivate(privateKey), ZCRV_OK);
    const ByteString publicKey = derBigNums({key.modulus, key.publicExponent});

    const auto expectOneFormOnly = [&](const std::function<ByteString()>& make,
                                       const std::function<int(ByteView)>& take, int refusal) {
        ByteString value = make();
        while (value.size() != key.length() || value[0] != 0) value = make();
        EXPECT_EQ(take(value), 0);
        EXPECT_EQ(take(ByteView(value).from(1)), refusal);
        EXPECT_EQ(take(hex("00") += value), refusal);
        EXPECT_EQ(take(ByteString::zeros(1000 - value.size()) += value), refusal);
        EXPECT_EQ(take(NumberBytes::of(bigNum(value) + key.modulus, key.length())), refusal);
    };
    expectOneFormOnly([&] { return engineSign(privateKey.view(), RsaPss1024Sha1, "m").bytes; },
                      [&](ByteView s) { return ZCRV_VerifyData(publicKey, RsaPss1024Sha1, s, "m"); }, 3116);
    for (const AlgorithmId id : {Rsa1024, RsaOaep1024Sha1}) {
        expectOneFormOnly([&] { return engineEncrypt(publicKey, id, PublicKey, "m").bytes; },
                          [&](ByteView c) { return engineDecrypt(privateKey.view(), id, PrivateKey, c).result; }, 3110);
    }
}

TEST_F(Rsa, TakesThePublicExponentFromTheParameters) {
    const std::pair<const char*, Limb> cases[] = {
        {"", 65537},         {"02 01 03", 3},        {"02 04 FFFFFFFF", 0xFFFFFFFF},
        {"04 01 03", 65537}, {"02 01 03 00", 65537}, {"02 05 0000000003", 65537}};
    for (const auto& [parameters, exponent] : cases) {
        EXPECT_EQ(bigNumAt(engineKeyPair(Rsa512, hex(parameters)).publicKey, 1), exponent) << parameters;
    }
    for (const char* parameters : {"02 00", "02 01 01", "02 01 04"}) {
        EXPECT_EQ(engineKeyPair(Rsa512, hex(parameters)).result, 101) << parameters;
    }
}

}  // namespace
}  // namespace Halyard::test
