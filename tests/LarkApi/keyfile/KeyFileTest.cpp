#include <gmock/gmock.h>

#include "NvProcess/containers/PPKCS12.h"
#include "NvProcess/containers/PPKCS8.h"
#include "support/Api.h"
#include "support/Der.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

using ::testing::HasSubstr;

constexpr char kPassword[] = "correct horse";

ByteString encryptedKey(unsigned cipher) {
    Out file;
    EXPECT_EQ(LARK_PRIKEY_Encrypt(Handle(), cipher, kPassword, In(TestPki::alice().key), file), LARK_OK);
    return file.copy();
}

ByteString alicesPfx() {
    Out pfx;
    EXPECT_EQ(LARK_PFX_Export(Handle(), 0, kPassword, In(TestPki::alice().certificate), In(TestPki::alice().key), pfx),
              LARK_OK);
    return pfx.copy();
}

ByteString dataInfo(ByteView content) {
    return tlv(0x30, {derOid("1.2.840.113549.1.7.1"), tlv(0xA0, {tlv(0x04, {content})})});
}

/// A PFX without MAC whose one plain safe holds these bags.
ByteString plainPfx(ByteView bags) {
    return tlv(0x30, {derInteger(3), dataInfo(tlv(0x30, {dataInfo(tlv(0x30, {bags}))}))});
}

ByteString bag(const char* type, ByteView value, u8 id) {
    const ByteString localKeyId = tlv(0x30, {derOid("1.2.840.113549.1.9.21"), tlv(0x31, {tlv(0x04, {{&id, 1}})})});
    return tlv(0x30,
               {derOid(std::string("1.2.840.113549.1.12.10.1.") + type), tlv(0xA0, {value}), tlv(0x31, {localKeyId})});
}

/// A bag without attributes.
ByteString bagWithoutId(const char* type, ByteView value) {
    return tlv(0x30, {derOid(std::string("1.2.840.113549.1.12.10.1.") + type), tlv(0xA0, {value})});
}

ByteString certBag(u8 id) {
    return bag("3",
               tlv(0x30, {derOid("1.2.840.113549.1.9.22.1"), tlv(0xA0, {tlv(0x04, {TestPki::alice().certificate})})}),
               id);
}

/// The EncryptedPrivateKeyInfo in a PFX of ours.
ByteString shroudedKeyOf(ByteView pfx) {
    const ByteString safes = derContents(derAt(pfx, {1, 1, 0}));
    return derAt(derContents(derAt(safes, {0, 1, 0})), {0, 1, 0});
}

struct Imported {
    Imported(ByteView pfx, const char* password = kPassword)
        : status(LARK_PFX_Import(handle, password, In(pfx), cert, key, caPubs)) {}

    Handle handle;
    Out cert, key, caPubs;
    int status;
};

TEST(KeyFile, ChangingThePasswordKeepsTheSchemeAndDrawsANewSalt) {
    const Handle handle;
    const ByteString file = encryptedKey(LARK_CIPHER_ARIA128 | LARK_PRIKEY_PRF_HMAC_SHA256);
    Out changed, key;
    ASSERT_EQ(LARK_PRIKEY_ChangePasswd(handle, kPassword, kPassword, In(file), changed), LARK_OK);
    EXPECT_NE(derAt(changed, {0, 1, 0, 1, 0}), derAt(file, {0, 1, 0, 1, 0})) << "the salt would betray the password";
    EXPECT_EQ(derAt(changed, {0, 1, 0, 1, 2}), derAt(file, {0, 1, 0, 1, 2}));
    EXPECT_EQ(derAt(changed, {0, 1, 1}), derAt(file, {0, 1, 1}));

    ASSERT_EQ(LARK_PRIKEY_ChangePasswd(handle, kPassword, "new", changed, changed), LARK_OK);
    EXPECT_EQ(LARK_PRIKEY_Decrypt(handle, kPassword, changed, key), LARK_ERR_WRONG_KEY_PASSWORD);
    ASSERT_EQ(LARK_PRIKEY_Decrypt(handle, "new", changed, key), LARK_OK);
    EXPECT_EQ(key, TestPki::alice().key);
}

TEST(KeyFile, NothingCarriesFromOneFileToTheNext) {
    PPKCS8 file;
    file.setPassword(kPassword);
    ASSERT_EQ(file.setPrivateKeyInfo(TestPki::alice().key), 0);
    std::vector<ByteString> files;
    for (const Pkcs8Scheme scheme :
         {Pkcs8Scheme::Sha1SeedFixedIv, Pkcs8Scheme::Sha1Des, Pkcs8Scheme::Aes128, Pkcs8Scheme::Seed,
          Pkcs8Scheme::Sha1SeedFixedIv, Pkcs8Scheme::Rc2_40, Pkcs8Scheme::Has160Aria}) {
        file.setAlgorithm(scheme, scheme == Pkcs8Scheme::Aes128 ? alg::kHmacSha256 : alg::kHmacSha1);
        ASSERT_EQ(file.getPKCS8Data(files.emplace_back()), 0);
    }
    for (const ByteString& encrypted : files) {
        ByteString key;
        EXPECT_EQ(file.getPrivateKeyInfo(encrypted, key), 0) << file.errorText().text();
        EXPECT_EQ(key, TestPki::alice().key);
    }

    ByteString refused;
    file.setAlgorithm(Pkcs8Scheme::Rc5_128);
    EXPECT_EQ(file.getPKCS8Data(refused), 4);
    file.setAlgorithm(Pkcs8Scheme::Md2Des);
    EXPECT_EQ(file.getPKCS8Data(refused), 3);
}

TEST(KeyFile, UnusableParametersAreNotAWrongPassword) {
    const ByteString pbes2 = encryptedKey(LARK_CIPHER_SEED);
    const ByteString pbes1 = encryptedKey(LARK_CIPHER_DES);
    const std::pair<ByteString, const char*> cases[] = {
        {derReplace(pbes2, {0, 1, 0, 1, 1}, derInteger(0)), "PBKDF2-m_nIterationCount(1)"},
        {derReplace(pbes2, {0, 1, 0, 1, 1}, derInteger(0x7FFFFFFF)), "getData-this(10)"},
        {derReplace(pbes1, {0, 1, 1}, derInteger(u64{1} << 40)), "getData-this(10)"},
        {derReplace(shroudedKeyOf(alicesPfx()), {0, 1, 1}, derInteger(10'000'001)), "getData-this(10)"},
        {derReplace(pbes2, {0, 1, 0, 0}, derOid("1.3.6.1.4.1.11591.4.11")), "parseKeyDerivationFunc-pKDF(2)"},
        {derReplace(pbes2, {0, 1, 0, 1, 0}, tlv(0x30, {derOid("1.2.3")})), "parseKeyDerivationFunc-pbkdf2Params(3)"},
        {derReplace(pbes2, {0, 1, 1, 0}, derOid("1.2.3")), "bsOID(1 2 3) is unknown OID."},
        {TestPki::alice().key, "getData-encryptedPrivateKeyInfo(2)"},
    };
    const Handle handle;
    for (const auto& [file, reason] : cases) {
        Out key;
        EXPECT_EQ(LARK_PRIKEY_Decrypt(handle, kPassword, In(file), key), LARK_ERR_BAD_ENCRYPTED_KEY) << reason;
        EXPECT_THAT(handle.error(), HasSubstr(reason));
    }
    Out file;
    const ByteString& key = TestPki::alice().key;
    EXPECT_EQ(LARK_PRIKEY_Encrypt(handle, 0x31, kPassword, In(key), file), LARK_ERR_UNSUPPORTED_CIPHER);
    EXPECT_EQ(LARK_PRIKEY_Encrypt(handle, 0x230, kPassword, In(key), file), LARK_ERR_UNSUPPORTED_MAC);
    EXPECT_EQ(LARK_PRIKEY_Encrypt(handle, LARK_CIPHER_SEED, kPassword, In(pbes2), file), LARK_ERR_BAD_PRIVATE_KEY);
}

// About four of a thousand wrong passwords leave a valid padding. One iteration keeps the search short.
TEST(KeyFile, AWrongPasswordNeverYieldsAKey) {
    const ByteString file = derReplace(encryptedKey(LARK_CIPHER_SEED), {0, 1, 0, 1, 1}, derInteger(1));
    const ByteString shrouded = derReplace(shroudedKeyOf(alicesPfx()), {0, 1, 1}, derInteger(1));
    const ByteString pfx = plainPfx(ByteString::concat({bag("2", shrouded, 1), certBag(1)}));
    const Handle handle;
    Out cert, key, caPubs;
    for (int i = 0; i < 2000; ++i) {
        const std::string guess = "guess " + std::to_string(i);
        ASSERT_EQ(LARK_PRIKEY_Decrypt(handle, guess.c_str(), In(file), key), LARK_ERR_WRONG_KEY_PASSWORD);
        ASSERT_EQ(LARK_PFX_Import(handle, guess.c_str(), In(pfx), cert, key, caPubs), LARK_ERR_PFX_WRONG_PASSWORD);
    }
    EXPECT_TRUE(key.empty());
}

TEST(KeyFile, DescribesAndMatchesKeys) {
    const ByteString& rsa = TestPki::alice().key;
    const std::tuple<ByteString, const char*, const char*> cases[] = {
        {rsa, "RSA", "2048 Bits"},
        {TestPki::kcdsa1024().key, "KCDSA", "1024 Bits"},
        {derReplace(rsa, {1, 0}, derOid("1.2.840.10040.4.1")), "Unknown", "Unknown"},
    };
    const Handle handle;
    char algorithm[LARK_PRIKEY_ALGORITHM_SIZE];
    char size[LARK_PRIKEY_KEYLEN_SIZE];
    for (const auto& [key, expectedAlgorithm, expectedSize] : cases) {
        ASSERT_EQ(LARK_PRIKEY_GetPriKeyInfo(handle, In(key), algorithm, size), LARK_OK);
        EXPECT_STREQ(algorithm, expectedAlgorithm);
        EXPECT_STREQ(size, expectedSize);
    }
    const ByteString onCurve = derReplace(rsa, {1, 0}, derOid("1.2.840.10045.2.1"));
    EXPECT_EQ(LARK_PRIKEY_GetPriKeyInfo(handle, In(onCurve), algorithm, size), LARK_ERR_BAD_PRIVATE_KEY);
    EXPECT_EQ(LARK_PRIKEY_GetPriKeyInfo(handle, In(rsa), algorithm, nullptr), LARK_ERR_BAD_ARGUMENT);

    for (const Identity& holder : {TestPki::alice(), TestPki::kcdsa2048()}) {
        EXPECT_EQ(LARK_PRIKEY_CheckKeyPair(handle, In(holder.certificate), In(holder.key)), LARK_OK);
        EXPECT_EQ(LARK_PRIKEY_CheckKeyPair(handle, In(holder.certificate), In(TestPki::bob().key)),
                  LARK_ERR_KEY_PAIR_MISMATCH);
    }
}

TEST(Pfx, RefusesWhatItsMacDoesNotCover) {
    const ByteString pfx = alicesPfx();
    EXPECT_EQ(Imported(pfx).key, TestPki::alice().key);
    EXPECT_EQ(Imported(pfx, "wrong").status, LARK_ERR_PFX_WRONG_PASSWORD);
    const ByteString otherSafe =
        derAt(plainPfx(ByteString::concat({bag("1", TestPki::bob().key, 1), certBag(1)})), {1});
    EXPECT_EQ(Imported(derReplace(pfx, {1}, otherSafe)).status, LARK_ERR_PFX_WRONG_PASSWORD) << "the MAC";

    const ByteString safes = derContents(derAt(pfx, {1, 1, 0}));
    const ByteString keyBag = bag("1", TestPki::bob().key, 1);
    ByteString elevenPairs;
    for (u8 id = 1; id <= 11; ++id) elevenPairs += ByteString::concat({bag("1", TestPki::bob().key, id), certBag(id)});
    const std::pair<ByteString, const char*> cases[] = {
        {derReplace(pfx, {1}, tlv(0x30, {derOid("1.2.840.113549.1.7.2"), tlv(0xA0, {safes})})), "pAuthSafe(3)"},
        {derReplace(pfx, {2, 2}, derInteger(0x7FFFFFFF)), "The iteration count(2147483647) is out of range."},
        {derReplace(pfx, {0}, derInteger(4)), "pfx version must be 3."},
        {plainPfx(ByteString::concat({keyBag, certBag(2)})), "m_pPKCS12Key(34)"},
        {plainPfx(elevenPairs), "The file holds more than 10 keys."},
        {plainPfx(bag("5", derInteger(1), 1)), "bsType(1 2 840 113549 1 12 10 1 5) is unknown Bag type."},
        {plainPfx(bagWithoutId("3", tlv(0x30, {derOid("1.2.3"), tlv(0xA0, {tlv(0x04, {})})}))),
         "CertType(1 2 3) is unknown type."},
        {plainPfx(bagWithoutId("4", tlv(0x30, {derOid("1.2.3"), tlv(0xA0, {tlv(0x04, {})})}))),
         "Unknown CRL Bag type."},
    };
    for (const auto& [file, reason] : cases) {
        const Imported imported(file);
        EXPECT_EQ(imported.status, LARK_ERR_PFX_IMPORT) << reason;
        EXPECT_THAT(imported.handle.error(), HasSubstr(reason));
        EXPECT_TRUE(imported.key.empty());
    }
    // A key without localKeyId is paired by its public key, and here no certificate holds it.
    const Imported alone(plainPfx(bagWithoutId("1", TestPki::bob().key)));
    EXPECT_EQ(alone.status, LARK_ERR_KEY_PAIR_MISMATCH);
    EXPECT_THAT(alone.handle.error(), HasSubstr("No certificate holds the key."));
    // A shrouded key under PBES2, as LARK_PFX_ENCRYPTED_KEYS passes one on, opens as a key file does.
    const Imported pbes2(plainPfx(ByteString::concat({bag("2", encryptedKey(LARK_CIPHER_SEED), 1), certBag(1)})));
    EXPECT_EQ(pbes2.status, LARK_OK) << pbes2.handle.error();
    EXPECT_EQ(pbes2.key, TestPki::alice().key);
}

TEST(Pfx, SeveralPairsTravelAsObjectSetsAndStayOutOfTheLog) {
    const Handle handle("DEBUG");
    Out certs, keys, encryptedKeys, pfx;
    for (const Identity& holder : {TestPki::alice(), TestPki::aliceKm()}) {
        ASSERT_EQ(LARK_UTIL_AddObject(handle, In(holder.certificate), certs), LARK_OK);
        ASSERT_EQ(LARK_UTIL_AddObject(handle, In(holder.key), keys), LARK_OK);
    }
    const ByteString caPubs = tlv(0x30, {TestPki::root().certificate, TestPki::ca().certificate});
    ASSERT_EQ(LARK_PFX_ExportMultiPair2(handle, kPassword, certs, keys, In(caPubs), pfx), LARK_OK);
    EXPECT_EQ(Imported(pfx).status, LARK_ERR_PFX_IMPORT);

    Out gotCerts, gotKeys, gotCaPubs, second, again;
    ASSERT_EQ(
        LARK_PFX_ImportMultiPair2(handle, LARK_PFX_ENCRYPTED_KEYS, kPassword, pfx, gotCerts, encryptedKeys, gotCaPubs),
        LARK_OK);
    EXPECT_EQ(gotCaPubs, caPubs);
    EXPECT_EQ(LARK_PFX_ExportMultiPair(handle, 0, kPassword, certs, encryptedKeys, again), LARK_ERR_BAD_PRIVATE_KEY);
    ASSERT_EQ(LARK_PFX_ExportMultiPair(handle, LARK_PFX_ENCRYPTED_KEYS, kPassword, certs, encryptedKeys, again),
              LARK_OK);
    ASSERT_EQ(LARK_PFX_ImportMultiPair(handle, kPassword, again, gotCerts, gotKeys, gotCaPubs), LARK_OK);
    EXPECT_EQ(gotCerts, certs);
    EXPECT_EQ(gotKeys, keys);
    EXPECT_EQ(gotCaPubs, caPubs) << "left alone";

    int count = 0;
    ASSERT_EQ(LARK_UTIL_GetObjectCount(handle, gotKeys, &count), LARK_OK);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(LARK_UTIL_GetObject(handle, gotKeys, 1, second), LARK_OK);
    EXPECT_EQ(second, TestPki::aliceKm().key);
    EXPECT_EQ(LARK_UTIL_GetObject(handle, gotKeys, 2, second), LARK_ERR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(LARK_UTIL_GetObject(handle, In(hex("3003 020105")), 0, second), LARK_ERR_BAD_OBJECT_SET);
    EXPECT_EQ(LARK_PFX_ExportMultiPair(handle, 0, kPassword, certs, In(hex("3000")), again),
              LARK_ERR_PFX_COUNT_MISMATCH);

    Out keyFile;
    ASSERT_EQ(LARK_PRIKEY_Encrypt(handle, LARK_CIPHER_SEED, kPassword, second, keyFile), LARK_OK);
    ASSERT_EQ(LARK_PRIKEY_Decrypt(handle, kPassword, keyFile, second), LARK_OK);
    for (const ByteView secret :
         {ByteView(kPassword), second.view(), encryptedKeys.view(), keyFile.view(), pfx.view()}) {
        EXPECT_FALSE(handle.logShows(secret.last(32)));
    }
}

TEST(Pfx, CarriesWtlsCertificatesAndCrls) {
    const ByteString wtls = hex("01 02 03 04");
    PPKCS12 written(kPassword);
    ASSERT_EQ(written.setKeyAndCert(TestPki::alice().key, wtls), 0);
    written.setOtherCertificate(wtls);
    written.setCRL(TestPki::caCrl());
    ByteString pfx, key, cert;
    ASSERT_EQ(written.makePKCS12Data(pfx), 0);
    EXPECT_NE(pfx.find(TestPki::caCrl()), -1);

    PPKCS12 read(kPassword);
    ASSERT_EQ(read.setPKCS12Data(pfx), 0) << read.errorText().text();
    ASSERT_EQ(read.getKeyAndCert(0, key, cert), 0);
    EXPECT_EQ(cert, wtls);
    EXPECT_EQ(read.getOtherCertificate(0), wtls);
    EXPECT_EQ(read.getKeyAndCert(10, key, cert), 2);

    written.setOtherCertificate(hex("05 00"));
    EXPECT_EQ(written.makePKCS12Data(pfx), 27);
}

}  // namespace
}  // namespace Halyard::test
