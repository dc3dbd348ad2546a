/*
 * Exercises the cryptographic exports through their C interface: key pairs, random bytes,
 * signatures, RSA encryption, hashes, MACs and the reports of missing arguments. Tests on the
 * fixture work with one handle, which carries settings and the last error, and one output buffer,
 * which sign fills and verify reads back as the signature. The order of calls within a test
 * therefore matters: a later call sees the schemes set and the bytes written before it. gtest
 * builds a new fixture for each test, so nothing carries over between them. The log test uses its
 * own handle, which logs at debug level.
 */
#include <gmock/gmock.h>

#include "LarkApi/crypt/DomainParams.h"
#include "support/Api.h"
#include "support/Der.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

using testing::HasSubstr;

// Marks the content as a finished SHA-256 digest: it has to be 32 bytes long and is not hashed
// again.
constexpr unsigned kPrehashedSha256 = LARK_HASH_SHA256 | LARK_HASH_PREHASHED;

class Crypt : public testing::Test {
protected:
    int sign(const Identity& signer, unsigned hash, ByteView content) {
        return LARK_CRYPT_Sign(handle, In(signer.certificate), In(signer.key), hash, In(content), out);
    }
    // Takes whatever out holds as the signature, so a sign call has to come first. publicKey may
    // be a bare public key or a whole certificate; both are passed below.
    int verify(ByteView publicKey, unsigned hash, ByteView content) {
        return LARK_CRYPT_Verify(handle, In(publicKey), hash, In(content), out);
    }

    // An RSA key of 2048 bits. A block is 256 bytes and PKCS#1 v1.5 padding takes at least 11,
    // which gives the limit of 245 bytes used below.
    const Identity& bob = TestPki::bob();
    const Identity& kcdsa = TestPki::kcdsa2048();
    const Handle handle;
    Out out;
};

TEST_F(Crypt, GeneratedKcdsaPairsUseTheBuiltInDomains) {
    for (const auto& [code, bits] :
         {std::pair(LARK_KEYPAIR_KCDSA1024, 1024), std::pair(LARK_KEYPAIR_KCDSA2048, 2048)}) {
        Out privateKey, publicKey;
        ASSERT_EQ(LARK_CRYPT_GenKeyPair(handle, code, privateKey, publicKey), LARK_OK) << handle.error();
        // The path leads through the algorithm identifier to its parameters and there to the first
        // number, p. The top bit of p is set, so its DER INTEGER has a leading zero byte to stay
        // positive.
        EXPECT_EQ(derContents(derAt(publicKey, {0, 1, 0})), ByteString::concat({hex("00"), getDomainParams(bits).p}));

        // KCDSA hashes a value derived from the public key ahead of the message, so the private
        // key alone cannot sign. The null content is signed as an empty message, which is why
        // verify succeeds with {} and fails with "other".
        EXPECT_EQ(LARK_CRYPT_Sign(handle, nullptr, privateKey, LARK_HASH_SHA1, nullptr, out), LARK_ERR_SIGN);
        ASSERT_EQ(LARK_CRYPT_Sign(handle, publicKey, privateKey, LARK_HASH_SHA1, nullptr, out), LARK_OK);
        EXPECT_EQ(verify(publicKey, LARK_HASH_SHA1, {}), LARK_OK);
        EXPECT_EQ(verify(publicKey, LARK_HASH_SHA1, "other"), LARK_ERR_BAD_SIGNATURE);
    }
    // An unknown code and the reserved one fail at different stages: the first is refused as a key
    // algorithm, the second gets as far as generating and fails there with the library's own
    // message.
    EXPECT_EQ(LARK_CRYPT_GenKeyPair(handle, 0x11, out, out), LARK_ERR_UNSUPPORTED_KEY_ALGORITHM);
    EXPECT_EQ(LARK_CRYPT_GenKeyPair(handle, LARK_KEYPAIR_RESERVED, out, out), LARK_ERR_GENERATE_KEY_PAIR);
    EXPECT_THAT(handle.error(), HasSubstr("nAlgo(21) is unknown algorithm."));
}

TEST_F(Crypt, RandomBytesComeInTheLengthAskedForOrNotAtAll) {
    Out other;
    ASSERT_EQ(LARK_CRYPT_GenRandom(handle, 33, out), LARK_OK);
    ASSERT_EQ(LARK_CRYPT_GenRandom(handle, 33, other), LARK_OK);
    EXPECT_EQ(out.size(), 33U);
    // Two draws of 33 bytes agree by chance once in 2^264, so equal results would mean a generator
    // that repeats itself.
    EXPECT_NE(out, other);
    EXPECT_EQ(LARK_CRYPT_GenRandom(handle, 0, out), LARK_OK);
    EXPECT_TRUE(out.empty());
    // 0x80000000 is 2^31, one more than a signed 32-bit length can hold.
    EXPECT_EQ(LARK_CRYPT_GenRandom(handle, 0x80000000, out), LARK_ERR_RANDOM);
}

TEST_F(Crypt, SigningRefusesWhatKeyAndHashCannotDo) {
    const Identity rubbish{hex("30 00"), hex("30 00")};
    // The statuses show the order of the checks. Hash 6 is refused before the rubbish key is
    // looked at; the default hash makes the key be read first, so that the key gets the blame;
    // with SHA-1 the same key fails only in the signing itself. For a prehashed HAS-160 the key
    // type comes before the hash, hence the different answers for bob and kcdsa. Twenty bytes are
    // no SHA-256 digest, and 246 bytes are one too many for bob's padding.
    const struct {
        const Identity& signer;
        unsigned hash;
        size_t contentLength;
        int signStatus, verifyStatus;
    } cases[] = {
        {rubbish, 6, 20, LARK_ERR_UNSUPPORTED_HASH, LARK_ERR_UNSUPPORTED_HASH},
        {rubbish, LARK_HASH_DEFAULT, 20, LARK_ERR_BAD_PRIVATE_KEY, LARK_ERR_BAD_CERT},
        {rubbish, LARK_HASH_SHA1, 20, LARK_ERR_SIGN, LARK_ERR_BAD_SIGNATURE},
        {bob, LARK_HASH_HAS160, 20, LARK_ERR_SIGN, LARK_ERR_BAD_SIGNATURE},
        {bob, LARK_HASH_HAS160 | LARK_HASH_PREHASHED, 20, LARK_ERR_UNSUPPORTED_HASH, LARK_ERR_UNSUPPORTED_HASH},
        {kcdsa, LARK_HASH_HAS160 | LARK_HASH_PREHASHED, 20, LARK_ERR_NOT_RSA_KEY, LARK_ERR_NOT_RSA_KEY},
        {bob, kPrehashedSha256, 20, LARK_ERR_SIGN, LARK_ERR_BAD_SIGNATURE},
        {bob, LARK_HASH_DEFAULT, 246, LARK_ERR_SIGN, LARK_ERR_BAD_SIGNATURE},
        {kcdsa, 0x10000 | LARK_HASH_SHA256, 20, LARK_OK, LARK_OK},
        {bob, LARK_HASH_DEFAULT, 245, LARK_OK, LARK_OK},
    };
    // Puts a signature into out ahead of the rows, since the first of them fail to sign and make
    // none for verify to read.
    ASSERT_EQ(sign(bob, LARK_HASH_SHA1, "some signature"), LARK_OK);
    for (const auto& row : cases) {
        EXPECT_EQ(sign(row.signer, row.hash, noise(row.contentLength)), row.signStatus) << row.hash;
        // noise gives the same bytes for the same arguments, so a row that signs verifies against
        // equal content.
        EXPECT_EQ(verify(row.signer.certificate, row.hash, noise(row.contentLength)), row.verifyStatus) << row.hash;
    }
}

TEST_F(Crypt, APrehashedSignatureHoldsADigestInfoAndNothingMore) {
    // Builds by hand what a SHA-256 signature pads: a SEQUENCE of the algorithm identifier (OID
    // and NULL) and the digest as an OCTET STRING. That is 19 bytes ahead of the 32 of the digest,
    // 51 in all.
    const ByteString digest = noise(32);
    const ByteString algorithm = tlv(0x30, {derOid("2.16.840.1.101.3.4.2.1"), hex("05 00")});
    const ByteString digestInfo = tlv(0x30, {algorithm, tlv(0x04, {digest})});
    // With the default hash, an RSA key pads and signs the content as it is. That lets the test
    // choose the exact bytes under the padding, and the prehashed check has to accept them.
    ASSERT_EQ(sign(bob, LARK_HASH_DEFAULT, digestInfo), LARK_OK);
    EXPECT_EQ(verify(bob.publicKey(), kPrehashedSha256, digest), LARK_OK);

    ASSERT_EQ(sign(bob, LARK_HASH_DEFAULT, ByteString::concat({digestInfo, "x"})), LARK_OK);
    EXPECT_EQ(verify(bob.publicKey(), kPrehashedSha256, digest), LARK_ERR_BAD_SIGNATURE);
    // The signature now holds the 51 bytes and an "x". The 19 leading bytes followed by this
    // 33-byte digest would be exactly the same 52 bytes, so the length of the digest has to count,
    // not just a comparison of the joined bytes.
    EXPECT_EQ(verify(bob.publicKey(), kPrehashedSha256, ByteString::concat({digest, "x"})), LARK_ERR_BAD_SIGNATURE);
    EXPECT_EQ(handle.error(), "[LARK_CRYPT_Verify] 서명값을 검증하는데 실패하였습니다.");
}

TEST_F(Crypt, TheRsaSchemesAreChosenOneByOne) {
    // OAEP leaves less room than PKCS#1 v1.5, and PSS takes no MD5.
    const auto usesOaep = [&] {
        // 245 bytes just fit PKCS#1 v1.5 in a 256-byte block. OAEP with SHA-1 leaves 256 - 2 * 20
        // - 2 = 214, so failure here means OAEP is on.
        return LARK_CRYPT_AsymEncrypt(handle, LARK_KEY_PUBLIC, In(bob.publicKey()), In(noise(245)), out) != LARK_OK;
    };
    // The rows run on one handle and build on each other: a scheme the flags do not mention stays
    // as it was, so 0x08 turns PSS on and keeps OAEP, and 0x01 drops OAEP and keeps PSS. The row
    // 0x0E is refused, yet OAEP is on afterwards: the encryption scheme is taken before the clash
    // between the signature schemes is found.
    const struct {
        unsigned flags;
        int status;
        bool oaep, pss;
    } steps[] = {
        {0x00, LARK_ERR_BAD_ARGUMENT, false, false},
        {0x1A, LARK_ERR_BAD_ARGUMENT, false, false},
        {0x0B, LARK_ERR_BAD_ARGUMENT, false, false},
        {0x0E, LARK_ERR_BAD_ARGUMENT, true, false},
        {0x08, LARK_OK, true, true},
        {0x01, LARK_OK, false, true},
        {0x06, LARK_OK, true, false},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(LARK_CRYPT_SetRSAVersion(handle, step.flags), step.status) << step.flags;
        EXPECT_EQ(usesOaep(), step.oaep) << step.flags;
        EXPECT_EQ(sign(bob, LARK_HASH_MD5, "text") != LARK_OK, step.pss) << step.flags;
    }
}

TEST_F(Crypt, RsaEncryptionTellsKeyTypeFromKey) {
    ASSERT_EQ(LARK_CRYPT_AsymEncrypt(handle, LARK_KEY_PRIVATE, In(bob.key), In("text"), out), LARK_OK);
    Out opened;
    EXPECT_EQ(LARK_CRYPT_AsymDecrypt(handle, 3, In(bob.certificate), out, opened), LARK_ERR_UNSUPPORTED_KEY_TYPE);
    // What the private key encrypted is opened by the public key; applying the private key a
    // second time yields no proper padding.
    EXPECT_EQ(LARK_CRYPT_AsymDecrypt(handle, LARK_KEY_PRIVATE, In(bob.key), out, opened), LARK_ERR_DECRYPT);
    EXPECT_EQ(LARK_CRYPT_AsymDecrypt(handle, LARK_KEY_PUBLIC, In(bob.publicKey()), out, opened), LARK_OK);
    EXPECT_EQ(opened, "text");
    EXPECT_EQ(LARK_CRYPT_AsymEncrypt(handle, 0, In(bob.key), opened, out), LARK_ERR_UNSUPPORTED_KEY_TYPE);
    // A KCDSA key can only sign, so encryption to its certificate fails although the key type
    // given is right.
    EXPECT_EQ(LARK_CRYPT_AsymEncrypt(handle, LARK_KEY_PUBLIC, In(kcdsa.certificate), opened, out), LARK_ERR_ENCRYPT);
}

TEST_F(Crypt, OaepToAKeyThatNamesNoHashTakesSha1AndLeavesNoError) {
    ASSERT_EQ(LARK_CRYPT_SetRSAVersion(handle, LARK_RSA_ENCRYPT_OAEP), LARK_OK);
    ASSERT_EQ(LARK_CRYPT_AsymEncrypt(handle, LARK_KEY_PUBLIC, In(bob.publicKey()), In("text"), out), LARK_OK);
    char message[256];
    // Finding no hash named in the key is a normal case: a call that succeeded must leave no error
    // text on the handle.
    EXPECT_EQ(LARK_API_GetErrInfo(handle, sizeof message, message), LARK_ERR_NO_ERROR_INFO) << message;

    // OAEP builds the hash into its padding, so opening under SHA-256 what was sealed under SHA-1
    // fails. The failed call writes to opened, not to out, which leaves the ciphertext there for
    // the second try.
    ASSERT_EQ(LARK_API_SetHashAlgo(handle, LARK_HASH_SHA256), LARK_OK);
    Out opened;
    EXPECT_EQ(LARK_CRYPT_AsymDecrypt(handle, LARK_KEY_PRIVATE, In(bob.key), out, opened), LARK_ERR_DECRYPT);
    ASSERT_EQ(LARK_API_SetHashAlgo(handle, LARK_HASH_SHA1), LARK_OK);
    ASSERT_EQ(LARK_CRYPT_AsymDecrypt(handle, LARK_KEY_PRIVATE, In(bob.key), out, opened), LARK_OK);
    EXPECT_EQ(opened, "text");
}

TEST_F(Crypt, HashTakesNeitherDefaultNorFlags) {
    ASSERT_EQ(LARK_CRYPT_Hash(handle, LARK_HASH_HAS160, nullptr, out), LARK_OK);
    // The HAS-160 digest of the empty message: null content is hashed as zero bytes.
    EXPECT_EQ(out, hex("307964EF34151D37C8047ADEC7AB50F4FF89762D"));
    for (const unsigned hash : {0U, 6U, kPrehashedSha256}) {
        EXPECT_EQ(LARK_CRYPT_Hash(handle, hash, In("text"), out), LARK_ERR_UNSUPPORTED_HASH);
    }
}

TEST_F(Crypt, AMacMatchesWholeOrNotAtAll) {
    ASSERT_EQ(LARK_CRYPT_GenMAC(handle, LARK_MAC_HMAC_SHA256, "password", In("text"), out), LARK_OK);
    EXPECT_EQ(LARK_CRYPT_VerifyMAC2(handle, LARK_MAC_HMAC_SHA256, In("password"), In("text"), out), LARK_OK);
    // An HMAC-SHA256 is 32 bytes. A true prefix of 31, the whole MAC with a byte added and a wrong
    // value of the right length are all refused.
    for (const ByteString& wrong : {ByteString(out.view().first(31)), ByteString::concat({out, "x"}), noise(32)}) {
        EXPECT_EQ(LARK_CRYPT_VerifyMAC(handle, LARK_MAC_HMAC_SHA256, "password", In("text"), In(wrong)),
                  LARK_ERR_BAD_MAC);
    }
    EXPECT_EQ(LARK_CRYPT_VerifyMAC(handle, 0, "password", nullptr, out), LARK_ERR_UNSUPPORTED_MAC);
    // The password serves as the DES key here, and seven characters are one short of the eight a
    // DES key needs.
    EXPECT_EQ(LARK_CRYPT_GenMAC(handle, LARK_MAC_DES, "7 bytes", nullptr, out), LARK_ERR_MAKE_MAC);
    EXPECT_EQ(LARK_CRYPT_GenMAC2(handle, 5, In("password"), nullptr, out), LARK_ERR_UNSUPPORTED_MAC);
    // GenMAC2 reports its errors under the name of GenMAC.
    EXPECT_EQ(handle.error(), "[LARK_CRYPT_GenMAC] 지원되지 않는 MAC 알고리즘입니다.");
}

TEST_F(Crypt, EveryMissingArgumentIsNamed) {
    In some("8 octets");
    unsigned code = 0;
    // The call is made before this body runs, so handle.error() speaks of that very call.
    const auto expectMissing = [&](int status, const char* named) {
        EXPECT_EQ(status, LARK_ERR_BAD_ARGUMENT) << named;
        EXPECT_THAT(handle.error(), HasSubstr(named));
    };
    // Each call supplies one argument more than the one before it, which pins the order in which
    // they are checked. The codes are 0 and no session key is set, so a missing argument has to be
    // reported ahead of a bad code or a missing key. Arguments that may be null go unnamed: the
    // content of Encrypt, Sign, Hash and GenMAC.
    expectMissing(LARK_CRYPT_SetKeyAndIV(handle, 0, nullptr, nullptr), "key(pKey)");
    expectMissing(LARK_CRYPT_GetKeyAndIV(handle, nullptr, nullptr, nullptr), "pSymAlg");
    expectMissing(LARK_CRYPT_GetKeyAndIV(handle, &code, nullptr, nullptr), "pKey");
    expectMissing(LARK_CRYPT_GetKeyAndIV(handle, &code, out, nullptr), "pIV");
    expectMissing(LARK_CRYPT_SetChangedKeyAndIV(handle, 0, nullptr, nullptr), "key(pKey)");
    expectMissing(LARK_CRYPT_SetChangedKeyAndIV(handle, 0, some, nullptr), "IV(pIV)");
    expectMissing(LARK_CRYPT_GetChangedKeyAndIV(handle, nullptr, nullptr), "pKey");
    expectMissing(LARK_CRYPT_GetChangedKeyAndIV(handle, out, nullptr), "pIV");
    expectMissing(LARK_CRYPT_Encrypt(handle, nullptr, nullptr), "pCipherText");
    expectMissing(LARK_CRYPT_Decrypt(handle, nullptr, nullptr), "복호화할 데이터");
    expectMissing(LARK_CRYPT_Decrypt(handle, some, nullptr), "pPlainText");
    expectMissing(LARK_CRYPT_GenRandom(handle, 1, nullptr), "pRandom");
    expectMissing(LARK_CRYPT_GenKeyPair(handle, 0, nullptr, nullptr), "pPriKey");
    expectMissing(LARK_CRYPT_GenKeyPair(handle, 0, out, nullptr), "pPubKey");
    expectMissing(LARK_CRYPT_Sign(handle, nullptr, nullptr, 0, nullptr, nullptr), "서명용 개인키");
    expectMissing(LARK_CRYPT_Sign(handle, nullptr, some, 0, nullptr, nullptr), "pSignature");
    expectMissing(LARK_CRYPT_Verify(handle, nullptr, 0, nullptr, nullptr), "공개키(인증서)");
    expectMissing(LARK_CRYPT_Verify(handle, some, 0, nullptr, nullptr), "서명값");
    expectMissing(LARK_CRYPT_AsymEncrypt(handle, 0, nullptr, nullptr, nullptr), "암호화에 사용할");
    expectMissing(LARK_CRYPT_AsymEncrypt(handle, 0, some, nullptr, nullptr), "암호화할 데이터");
    expectMissing(LARK_CRYPT_AsymEncrypt(handle, 0, some, some, nullptr), "pEncData");
    expectMissing(LARK_CRYPT_AsymDecrypt(handle, 0, nullptr, nullptr, nullptr), "복호화에 사용할");
    expectMissing(LARK_CRYPT_AsymDecrypt(handle, 0, some, nullptr, nullptr), "복호화할 데이터");
    expectMissing(LARK_CRYPT_AsymDecrypt(handle, 0, some, some, nullptr), "pData");
    expectMissing(LARK_CRYPT_Hash(handle, 0, nullptr, nullptr), "pDigest");
    expectMissing(LARK_CRYPT_GenMAC(handle, 0, nullptr, nullptr, nullptr), "비밀번호");
    expectMissing(LARK_CRYPT_GenMAC2(handle, 0, some, nullptr, nullptr), "pMAC");
    expectMissing(LARK_CRYPT_VerifyMAC2(handle, 0, nullptr, nullptr, nullptr), "비밀번호");
    expectMissing(LARK_CRYPT_VerifyMAC(handle, 0, "password", nullptr, nullptr), "MAC 값");
}

TEST(CryptLog, ShowsNoSecret) {
    const Handle handle("DEBUG");
    const ByteString plaintext = noise(40, 7);
    constexpr char kPassword[] = "correct horse battery staple";
    unsigned cipher = 0;
    Out random, key, iv, state, privateKey, publicKey, ciphertext, out;
    ASSERT_EQ(LARK_CRYPT_GenRandom(handle, 32, random), LARK_OK);
    ASSERT_EQ(LARK_CRYPT_GenKeyAndIV(handle, LARK_CIPHER_SEED), LARK_OK);
    ASSERT_EQ(LARK_CRYPT_GetKeyAndIV(handle, &cipher, key, iv), LARK_OK);
    ASSERT_EQ(LARK_CRYPT_SetKeyAndIV(handle, cipher, key, iv), LARK_OK);
    ASSERT_EQ(LARK_CRYPT_Encrypt(handle, In(plaintext), ciphertext), LARK_OK);
    ASSERT_EQ(LARK_CRYPT_SetEnvChangeIV(handle), LARK_OK);
    // Opens the message encrypted before the chain was switched on: the first message of a chain
    // starts from the session's IV, as a single message does. It also creates the chain state that
    // the next call reads.
    ASSERT_EQ(LARK_CRYPT_Decrypt(handle, ciphertext, out), LARK_OK);
    ASSERT_EQ(LARK_CRYPT_GetChangedKeyAndIV(handle, state, iv), LARK_OK);
    ASSERT_EQ(LARK_CRYPT_SetChangedKeyAndIV(handle, cipher, state, iv), LARK_OK);
    ASSERT_EQ(LARK_CRYPT_GenKeyPair(handle, LARK_KEYPAIR_RSA1024, privateKey, publicKey), LARK_OK);
    ASSERT_EQ(LARK_CRYPT_Sign(handle, publicKey, privateKey, LARK_HASH_SHA1, In("public"), out), LARK_OK);
    ASSERT_EQ(LARK_CRYPT_AsymEncrypt(handle, LARK_KEY_PUBLIC, publicKey, In(plaintext), ciphertext), LARK_OK);
    ASSERT_EQ(LARK_CRYPT_AsymDecrypt(handle, LARK_KEY_PRIVATE, privateKey, ciphertext, out), LARK_OK);
    ASSERT_EQ(LARK_CRYPT_GenMAC(handle, LARK_MAC_HMAC_SHA1, kPassword, nullptr, out), LARK_OK);
    ASSERT_EQ(LARK_CRYPT_VerifyMAC(handle, LARK_MAC_HMAC_SHA1, kPassword, nullptr, out), LARK_OK);

    // Shows that logShows finds bytes that were logged; without this the negative checks below
    // would pass on an empty log.
    EXPECT_TRUE(handle.logShows(ciphertext));
    // Of the private key the tail is looked for, as its beginning is structure that other keys
    // share. The chain state counts as a secret because it holds round keys.
    for (const ByteView secret :
         {random.view(), key.view(), state.view(), privateKey.view().last(32), plaintext.view(), ByteView(kPassword)}) {
        EXPECT_FALSE(handle.logShows(secret));
    }
}

}  // namespace
}  // namespace Halyard::test
