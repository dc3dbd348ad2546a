/*
 * Exercises the hash, random, MAC, signature, key and big number wrappers, mostly by known results
 * and by round trips. A wrapper returns 0 or a number for the step that failed, and errorChain
 * gives the text behind it. The checks on outputs matter as much as those on statuses, since some
 * failures keep the old content and others empty it.
 */
#include <gtest/gtest.h>

#include "NvCrypto/NvBigNum.h"
#include "NvCrypto/NvEncrypt.h"
#include "NvCrypto/NvHash.h"
#include "NvCrypto/NvKey.h"
#include "NvCrypto/NvMac.h"
#include "NvCrypto/NvRandom.h"
#include "NvCrypto/NvSign.h"
#include "support/Bytes.h"
#include "support/ErrorChain.h"

namespace Halyard::test {
namespace {

TEST(NvHash, DigestsOnceOrRepeatedly) {
    // The first four bytes of each algorithm's digest of the empty message.
    const std::pair<int, const char*> starts[] = {
        {1002, "d41d8cd9"}, {1011, "da39a3ee"}, {1012, "e3b0c442"}, {1014, "cf83e135"}, {1020, "307964ef"}};
    for (const auto& [code, start] : starts) {
        NvHash hash;
        ByteString digest, thrice;
        // A repeat count of 0 still digests once.
        ASSERT_EQ(hash.DigestData(code, {}, digest, 0), 0);
        EXPECT_EQ(digest.view().first(4), hex(start));
        EXPECT_EQ(digest.size(), NvHash::digestLength(code));
        EXPECT_EQ(hash.open(code).value().finish().view(), digest);

        // Two more rounds over the digest itself make three in all, to be compared with one call
        // that asks for 3. Input and output are the same object here.
        hash.DigestData(code, digest, digest);
        hash.DigestData(code, digest, digest);
        hash.DigestData(code, {}, thrice, 3);
        EXPECT_EQ(thrice, digest);
    }
}

TEST(NvHash, RefusesCodesThatNameNoHash) {
    // MD2 is turned away by the wrapper's own table, at step 1. The SEED code gets through the
    // table, and the library refuses it as a digest, at step 4.
    const struct {
        int code, site;
        const char* chain;
    } cases[] = {
        {alg::kMd2, 1, "NvHash::getZCRV_AlgID-license(1),NvHash::getZCRV_AlgID-The AlgID(1000) is not supported.(-1)"},
        {alg::kSeed, 4, "NvHash::getZCRV_AlgID-ZCRV_DigestData(4),Init stage; Invalid algorithm identifier.(1105)"},
    };
    for (const auto& c : cases) {
        NvHash once, running;
        ByteString digest("before");
        EXPECT_EQ(once.DigestData(c.code, "abc", digest), c.site);
        EXPECT_EQ(errorChain(once), c.chain);
        EXPECT_EQ(digest, "before");
        // The running form returns nothing on failure, and its status and chain must equal those
        // of the single call.
        EXPECT_FALSE(running.open(c.code));
        EXPECT_EQ(running.status(), c.site);
        EXPECT_EQ(errorChain(running), c.chain);
        EXPECT_EQ(NvHash::digestLength(c.code), 0U);
    }
}

TEST(NvRandom, FillsOrEmptiesTheOutput) {
    NvRandom random;
    ByteString first, second;
    EXPECT_EQ(random.GenerateRandom(alg::kRandom, 25, first), 0);
    EXPECT_EQ(random.GenerateRandom(alg::kRandom, 25, second), 0);
    EXPECT_NE(first, second);

    // An unknown code leaves the 25 bytes of the earlier call in place.
    EXPECT_EQ(random.GenerateRandom(2021, 8, first), 1);
    EXPECT_EQ(first.size(), 25U);
    // A negative length counts as a request for nothing: it succeeds and empties the output.
    EXPECT_EQ(random.GenerateRandom(alg::kRandom, -1, first), 0);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(random.GenerateRandom(alg::kRandom, 0x7FFFFFFF, first), 2);
    // A hash code is known but names no generator; unlike the unknown code above, it empties the
    // output.
    EXPECT_EQ(random.GenerateRandom(alg::kSha1, 8, second), 3);
    EXPECT_TRUE(second.empty());
}

TEST(NvMac, MakesAndChecksEveryKind) {
    const struct {
        int code;
        const char* start;
    } cases[] = {{5020, "750c783e"}, {5030, "effcdf6a"}, {5040, "5bdcc146"}};
    // The key and text are the "Jefe" vector of RFC 2202 and RFC 4231, so the expected bytes do
    // not come from the wrapper under test.
    for (const auto& c : cases) {
        NvMac mac;
        ByteString value;
        const ByteView data = "what do ya want for nothing?";
        ASSERT_EQ(mac.GenerateMAC(c.code, "Jefe", data, value), 0);
        EXPECT_EQ(value.view().first(4), hex(c.start));
        // The opened object must give the same value as the single call.
        EXPECT_EQ(mac.openHmac(c.code, "Jefe").value().compute(data).view(), value);
        EXPECT_EQ(mac.VerifyMAC(c.code, "Jefe", data, value), 0);
        EXPECT_EQ(mac.VerifyMAC(c.code, "Jeff", data, value), 2);
        EXPECT_EQ(errorChain(mac),
                  "NvMac::getZCRV_AlgID-ZCRV_VerifyMAC(2),Final stage; Verification of signature or MAC failed.(3116)");
    }
    NvMac mac;
    ByteString value;
    EXPECT_EQ(mac.GenerateMAC(5050, "key", "data", value), 1);
    // A DES key has 8 bytes, and this one has 3.
    EXPECT_EQ(mac.GenerateMAC(alg::kDesMac, "key", "data", value), 10);
    // The key length is right this time; the code is refused because a DES MAC is no HMAC.
    EXPECT_FALSE(mac.openHmac(alg::kDesMac, "12345678"));
}

TEST(NvMac, GivesAlignedDesMacDataAZeroBlock) {
    const ByteString key = noise(8);
    // An empty message, one a byte short of two blocks, and one of exactly two blocks, where the
    // choice between adding a zero block and adding none shows.
    for (const size_t length : {0, 15, 16}) {
        ByteString cipherText, mac;
        NvEncrypt().EncryptData({alg::kDes, mode::kCbc, padding::kZeros}, key, ByteString::zeros(8), noise(length),
                                cipherText);
        EXPECT_EQ(NvMac().GenerateMAC(alg::kDesMac, key, noise(length), mac), 0);
        // The MAC is the last block of a DES-CBC encryption with a zero IV and zero filling.
        EXPECT_EQ(mac, cipherText.view().last(8));
        EXPECT_EQ(NvMac().VerifyMAC(alg::kDesMac, key, noise(length), mac), 0);
    }
}

TEST(NvSign, SignsAndEncryptsWithAKeyPairOfItsMaking) {
    NvSign signer;
    ByteString privateKey, publicKey, result;
    ASSERT_EQ(signer.GenerateKeyPair(alg::kRsa1024, privateKey, publicKey), 0);

    // The signed message is empty, so verification must succeed with no data at all and fail with
    // 13 once there is some.
    for (const int code : {7001, 7011, 7070, 7077, 7060, 7062}) {
        ASSERT_EQ(signer.SignData(code, privateKey, {}, result), 0);
        EXPECT_EQ(signer.VerifyData(code, publicKey, result, {}), 0);
        EXPECT_EQ(signer.VerifyData(code, publicKey, result, "other"), 13);
    }
    // The chain still describes the last call of the loop, the refused "other".
    EXPECT_EQ(errorChain(signer),
              "NvSign::_Verify-ZCRV_VerifyData(13),Final stage; Verification of signature or MAC failed.(3116)");
    EXPECT_EQ(signer.SignData(alg::kRsa1024Sha1, {}, "data", result), 1);
    EXPECT_EQ(errorChain(signer), "NvSign::_Sign-ZCRV_SignData(1),Init stage; Invalid key value.(1107)");

    NvEncrypt cipher;
    for (const int code : {alg::kRsa1024, alg::kRsaOaep1024Sha1}) {
        ASSERT_EQ(cipher.EncryptData({code, mode::kPublicKey}, publicKey, {}, "secret", result), 0);
        // Decrypts in place, so the ciphertext must be read completely before the result replaces
        // it.
        ASSERT_EQ(cipher.DecryptData_Asym(code, mode::kPrivateKey, privateKey, result, result), 0);
        EXPECT_EQ(result, "secret");
    }
    // A block cipher mode means nothing to RSA; the call stops at the init stage, and the result
    // keeps the earlier "secret".
    EXPECT_EQ(cipher.DecryptData_Asym(alg::kRsa1024, mode::kCbc, privateKey, "text", result), 1);
    EXPECT_EQ(errorChain(cipher),
              "NvEncrypt::_AsymDec-[ZCRV_DecryptData] nAlgID = 12001, nEncMode = 3(1),"
              "Init stage; Invalid algorithm mode.(1104)");
    EXPECT_EQ(result, "secret");
}

TEST(NvKey, TakesTheOldPublicKeyAsTheRoomForTheNew) {
    // The five bytes of the old value count as the space available, which no RSA public key fits.
    ByteString privateKey, publicKey("short");
    EXPECT_EQ(NvKey().GenerateKeyPair(alg::kRsa1024, privateKey, publicKey), 2);
    // An empty value sets no such limit, as the last call of this test shows.
    publicKey.clear();
    EXPECT_EQ(NvKey().GenerateKeyPair(alg::kRsaReserved1, privateKey, publicKey), 1);
    EXPECT_EQ(NvKey().GenerateKeyPair(alg::kKcdsaGivenDomain, privateKey, publicKey), 2);
    // The same refusal is numbered by each wrapper for itself: 2 from NvKey, 7 from NvSign.
    EXPECT_EQ(NvSign().GenerateKeyPair(alg::kKcdsaGivenDomain, privateKey, publicKey), 7);
    EXPECT_EQ(NvKey().GenerateKeyPair(alg::kRsa1024, privateKey, publicKey), 0);
    EXPECT_GT(privateKey.size(), publicKey.size());
}

TEST(NvBigNum, TurnsHexadecimalIntoDecimal) {
    // The result is the number of decimal digits, or negative on failure: -1 for input or output
    // that is too long, -2 for a character that is not hexadecimal. Leading zeros do not count, so
    // 000A gives 2, and zero itself gives no digits. Input may have 600 characters but not 601.
    const struct {
        std::string hex;
        int result;
        const char* decimal;
    } cases[] = {
        {"ff", 3, "255"},
        {"000A", 2, "10"},
        {"100000000000000000000000000000000", 39, "340282366920938463463374607431768211456"},
        {"", 0, ""},
        {std::string(600, '0'), 0, ""},
        {std::string(601, '0'), -1, ""},
        {std::string(499, 'f'), -1, ""},
        {"12g", -2, ""},
    };
    for (const auto& c : cases) {
        std::string decimal;
        EXPECT_EQ(NvBigNum::hexToDecimal(decimal, c.hex), c.result);
        EXPECT_EQ(decimal, c.decimal);
    }
    std::string decimal;
    // The longest run of f that fits: 498 of them are 1992 bits, or 600 decimal digits, while 499
    // are 1996 bits and need 601.
    EXPECT_EQ(NvBigNum::hexToDecimal(decimal, std::string(498, 'f')), 600);
}

}  // namespace
}  // namespace Halyard::test
