/*
 * Checks encrypted private keys and PFX files against OpenSSL in both directions: what the library
 * writes OpenSSL must open, and the reverse. Where OpenSSL has no command for a whole scheme, the
 * tests take salt, IV and ciphertext out of the file by their DER paths and repeat the derivation
 * and decryption with its kdf, dgst and enc commands. keyForms() supplies keys in the encodings of
 * other writers, and the tests on disk, card, token, PFX and key files hold each writer to one
 * rule: store what the reader opens, or refuse and change nothing.
 */
#include <gmock/gmock.h>

#include "NvProcess/containers/PPKCS8.h"
#include "Util/Deployment.h"
#include "support/Api.h"
#include "support/Der.h"
#include "support/Files.h"
#include "support/PeakMemory.h"
#include "support/TestCard.h"
#include "support/TestPki.h"
#include "support/TestToken.h"
#include "support/peers/OpenSsl.h"

namespace Halyard::test {
namespace {

using ::testing::HasSubstr;

std::string hexOf(ByteView bytes) {
    return std::string(toHex(bytes).text());
}

/// `der` with the length of its outermost element in four octets, as BER allows.
ByteString longLength(ByteView der) {
    // 0x84 announces four octets of length. Three octets of content get 84 00 00 00 03 after the
    // tag, where DER allows only 03.
    const ByteString contents = derContents(der);
    const size_t n = contents.size();
    const u8 head[] = {
        der[0], 0x84, static_cast<u8>(n >> 24), static_cast<u8>(n >> 16), static_cast<u8>(n >> 8), static_cast<u8>(n)};
    return ByteString::concat({ByteView(head, sizeof head), contents});
}

// `holder` is a reference, so the identity must outlive the form. `sound` says whether the
// library's writers have to accept the key or refuse it.
struct KeyForm {
    const char* form;
    ByteString key;
    const Identity& holder;
    bool sound;
};

class KeyFilePeer : public ::testing::Test {
protected:
    KeyFilePeer() { openssl.putIdentity("alice", alice); }

    // The first command decrypts, the second writes the key out again as plain PKCS#8 in DER, so
    // that the result can be compared with the original octet for octet. The password is always
    // "secret".
    ByteString openedByOpenSsl(ByteView file) {
        openssl.put("file", file);
        openssl.run("pkcs8 -inform DER -in file -passin pass:secret -out opened");
        return openssl.bytes("pkcs8 -topk8 -nocrypt -in opened -outform DER");
    }

    // SHA-1, the password "secret" and 1,024 rounds are fixed here, so the result fits only files
    // made with them. The salt has to come from the file in question.
    ByteString derive(const std::string& kdf, ByteView salt, int length) {
        return openssl.bytes("kdf -binary -keylen " + std::to_string(length) +
                             " -kdfopt digest:SHA1 -kdfopt pass:secret" +
                             " -kdfopt iter:1024 -kdfopt hexsalt:" + hexOf(salt) + ' ' + kdf);
    }

    // The second element of the file is the OCTET STRING with the ciphertext; the first describes
    // the algorithm.
    ByteString decipher(const std::string& cipher, ByteView key, ByteView iv, ByteView file) {
        openssl.put("ciphertext", derContents(derAt(file, {1})));
        return openssl.bytes("enc -d -" + cipher + " -in ciphertext -K " + hexOf(key) + " -iv " + hexOf(iv));
    }

    // Uses the PPKCS8 class directly, since here the scheme is chosen as a Pkcs8Scheme and not as
    // one of the cipher numbers that LARK_PRIKEY_Encrypt takes.
    ByteString encrypt(Pkcs8Scheme scheme) {
        PPKCS8 writer;
        writer.setAlgorithm(scheme);
        writer.setPassword("secret");
        writer.setPrivateKeyInfo(alice.key);
        ByteString file;
        EXPECT_EQ(writer.getPKCS8Data(file), 0);
        return file;
    }

    /// Keys of other writers: the sound ones, and those that a key file's reader would not open.
    std::vector<KeyForm> keyForms() const {
        const Identity& kcdsa = TestPki::kcdsa2048();
        const ByteString& key = alice.key;
        // Element 2 of the key is an OCTET STRING, and its content is the RSAPrivateKey. Within
        // that, the version is element 0 and the CRT coefficient element 8, the last, which is the
        // one that the forms below alter or add to.
        const ByteString rsa = derContents(derAt(key, {2}));
        const ByteString withRandom = alice.keyWithRandom(hex("0102030405060708090a0b0c0d0e0f1011121314"));
        // Version number 1 means v2, which may carry the public key under [1]. It is taken from
        // the certificate's subjectPublicKey at {0, 6, 1}.
        const ByteString v2 = derReplace(key, {0}, derInteger(1));
        const auto asKey = [&](ByteView rsaPrivateKey) { return derReplace(key, {2}, tlv(0x04, {rsaPrivateKey})); };
        return {
            {"DER v1", key, alice, true},
            {"four octets of length", longLength(key), alice, false},
            {"attributes of indefinite length",
             derReplace(withRandom, {3}, indefiniteTlv(0xA0, {derContents(derAt(withRandom, {3}))})), alice, false},
            {"v2 with publicKey",
             derReplace(
                 v2, {2},
                 ByteString::concat({derAt(v2, {2}), tlv(0x81, {derContents(derAt(alice.certificate, {0, 6, 1}))})})),
             alice, false},
            {"an octet after the RSAPrivateKey", asKey(ByteString::concat({rsa, hex("00")})), alice, false},
            {"an INTEGER after its last field",
             asKey(derReplace(rsa, {8}, ByteString::concat({derAt(rsa, {8}), derInteger(0)}))), alice, false},
            {"a wrong CRT coefficient", asKey(derReplace(rsa, {8}, derInteger(12345))), alice, false},
            {"KCDSA", kcdsa.key, kcdsa, true},
        };
    }

    const Identity& alice = TestPki::alice();
    const OpenSsl openssl;
    const Handle handle;
};

TEST_F(KeyFilePeer, OpenSslOpensOurs) {
    // ARIA-128 is left out, because the library writes it under an identifier of its own that
    // OpenSSL's pkcs8 command does not open. TheNationalSchemesFromOpenSslsPieces covers it.
    for (const unsigned cipher :
         {LARK_CIPHER_DES, LARK_CIPHER_3DES, LARK_CIPHER_SEED, LARK_CIPHER_ARIA192, LARK_CIPHER_ARIA256,
          LARK_CIPHER_AES128, LARK_CIPHER_AES192, LARK_CIPHER_AES256 | LARK_PRIKEY_PRF_HMAC_SHA256}) {
        Out file;
        ASSERT_EQ(LARK_PRIKEY_Encrypt(handle, cipher, "secret", In(alice.key), file), LARK_OK);
        EXPECT_EQ(openedByOpenSsl(file), alice.key) << cipher;
    }
}

TEST_F(KeyFilePeer, WeOpenOpenSslsAndItOpensThemAfterAChangeOfPassword) {
    for (const std::string scheme :
         {"-v1 PBE-SHA1-DES", "-v1 PBE-MD5-DES", "-v1 PBE-SHA1-3DES", "-v1 PBE-SHA1-2DES",
          "-v2 des3 -v2prf hmacWithSHA1", "-v2 des-cbc", "-v2 seed-cbc", "-v2 rc2-40-cbc", "-v2 aria-128-cbc",
          "-v2 aria-192-cbc", "-v2 aria-256-cbc", "-v2 aes-256-cbc -iter 1"}) {
        SCOPED_TRACE(scheme);
        const ByteString file = openssl.bytes("pkcs8 -topk8 -in alice.key -outform DER -passout pass:old " + scheme);
        Out key, changed;
        ASSERT_EQ(LARK_PRIKEY_Decrypt(handle, "old", In(file), key), LARK_OK) << handle.error();
        EXPECT_EQ(key, alice.key);
        // The new password is "secret" because openedByOpenSsl uses that one.
        ASSERT_EQ(LARK_PRIKEY_ChangePasswd(handle, "old", "secret", In(file), changed), LARK_OK);
        if (scheme != "-v2 aria-128-cbc") {  // which we write under an identifier of our own
            EXPECT_EQ(openedByOpenSsl(changed), alice.key);
        }
    }
}

// Keys of other writers, by every writer of a key: each either opens afterwards with the same password as the key it
// was given, or is refused with the old file, slot or output left octet for octet. ChangePasswd gets each form in a
// file that OpenSSL's pieces encrypt, as another writer would have made it.
TEST_F(KeyFilePeer, EveryWriterOfAKeyWritesWhatItsReaderOpens) {
    TestCard card;
    ASSERT_EQ(LARK_MEDIA_Load(handle, card.path()), LARK_OK);
    const ByteString& key = alice.key;
    const ByteString withRandom = alice.keyWithRandom(hex("0102030405060708090a0b0c0d0e0f1011121314"));
    const std::vector<KeyForm> forms = keyForms();
    // An EncryptedPrivateKeyInfo of `plain` under "secret": PBES2, AES-128, PBKDF2 with HMAC-SHA-1 and 1,024 rounds.
    const auto sealedByOpenSsl = [&](ByteView plain) {
        // A file of the library's own serves as the mould. Only the round count and the ciphertext
        // are replaced; the salt and the IV stay, so the new ciphertext has to be made with them.
        Out model;
        EXPECT_EQ(LARK_PRIKEY_Encrypt(handle, LARK_CIPHER_AES128, "secret", In(key), model), LARK_OK);
        // The path leads through the algorithm (0), its parameters (1), the key derivation (0) and
        // that one's parameters (1) to the round count (1). The salt is element 0 beside it.
        const ByteString file = derReplace(model.view(), {0, 1, 0, 1, 1}, derInteger(1024));
        const ByteString salt = derContents(derAt(file, {0, 1, 0, 1, 0}));
        const ByteString iv = derContents(derAt(file, {0, 1, 1, 1}));
        openssl.put("plain", plain);
        const ByteString ciphertext =
            openssl.bytes("enc -aes-128-cbc -in plain -K " + hexOf(derive("PBKDF2", salt, 16)) + " -iv " + hexOf(iv));
        return derReplace(file, {1}, tlv(0x04, {ciphertext}));
    };
    const std::string path = handle.workDir.path("key");
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form);
        // The status expected of each writer: LARK_OK for a sound form, in spite of the variable's
        // name.
        const int refused = f.sound ? LARK_OK : LARK_ERR_BAD_PRIVATE_KEY;
        Out opened, written;

        // Alice's own key goes in first, so that a refused write has an old file that it could
        // damage.
        ASSERT_EQ(LARK_MEDIA_DISK_WritePriKey(handle, LARK_CIPHER_SEED, path.c_str(), "secret", In(key)), LARK_OK);
        const ByteString oldFile = readFile(path);
        EXPECT_EQ(LARK_MEDIA_DISK_WritePriKey(handle, LARK_CIPHER_SEED, path.c_str(), "secret", In(f.key)), refused);
        if (f.sound) {
            ASSERT_EQ(LARK_MEDIA_DISK_ReadPriKey(handle, path.c_str(), "secret", opened), LARK_OK);
            EXPECT_EQ(opened, f.key) << "disk";
        } else {
            EXPECT_EQ(readFile(path), oldFile) << "disk";
        }

        // Emptied so that nothing from the round before is left. The key written next carries a
        // random number, so what the card keeps for it is part of the comparison too.
        card.slots.clear();
        ASSERT_EQ(LARK_MEDIA_CARD_WritePriKey(handle, LARK_CARD_SIGN, LARK_CIPHER_SEED, TestCard::kPin, "secret",
                                              In(withRandom)),
                  LARK_OK);
        const auto oldSlots = card.slots;
        EXPECT_EQ(
            LARK_MEDIA_CARD_WritePriKey(handle, LARK_CARD_SIGN, LARK_CIPHER_SEED, TestCard::kPin, "secret", In(f.key)),
            refused);
        if (f.sound) {
            ASSERT_EQ(LARK_MEDIA_CARD_ReadPriKey(handle, LARK_CARD_SIGN, TestCard::kPin, "secret", opened), LARK_OK);
            EXPECT_EQ(opened, f.key) << "card";
        } else {
            EXPECT_EQ(card.slots, oldSlots) << "card";
        }

        EXPECT_EQ(LARK_PRIKEY_Encrypt(handle, LARK_CIPHER_SEED, "secret", In(f.key), written), refused);
        if (f.sound) {
            ASSERT_EQ(LARK_PRIKEY_Decrypt(handle, "secret", In(written), opened), LARK_OK);
            EXPECT_EQ(opened, f.key) << "PRIKEY_Encrypt";
        } else {
            EXPECT_TRUE(written.empty()) << "PRIKEY_Encrypt";
        }

        // The reader of the old file refuses what the writer would: there is nothing to write.
        Out changed;
        EXPECT_EQ(LARK_PRIKEY_ChangePasswd(handle, "secret", "new", In(sealedByOpenSsl(f.key)), changed),
                  f.sound ? LARK_OK : LARK_ERR_WRONG_KEY_PASSWORD);
        if (f.sound) {
            ASSERT_EQ(LARK_PRIKEY_Decrypt(handle, "new", In(changed), opened), LARK_OK);
            EXPECT_EQ(opened, f.key) << "ChangePasswd";
        } else {
            EXPECT_TRUE(changed.empty()) << "ChangePasswd";
        }

        Out pfx;
        // The holder's certificate goes with the key, as the KCDSA key does not belong to Alice's.
        EXPECT_EQ(LARK_PFX_Export(handle, 0, "secret", In(f.holder.certificate), In(f.key), pfx), refused);
        if (f.sound) {
            Out cert, caPubs;
            ASSERT_EQ(LARK_PFX_Import(handle, "secret", In(pfx), cert, opened, caPubs), LARK_OK);
            EXPECT_EQ(opened, f.key) << "PFX";
        } else {
            EXPECT_TRUE(pfx.empty()) << "PFX";
        }
    }
    // The handle is the fixture's and outlives `card`, so the medium has to be unloaded before
    // this function ends.
    EXPECT_EQ(LARK_MEDIA_Unload(handle), LARK_OK);
}

// The token, as another writer of a key: a form that a key file would not open is refused before the token is
// touched, the others sign there.
TEST_F(KeyFilePeer, TheTokenTakesOnlyAKeyThatAKeyFileOpens) {
    TestToken token;
    const Handle onToken;  // which ends before the token
    ASSERT_EQ(LARK_MEDIA_Load(onToken, token.path()), LARK_OK);
    ASSERT_EQ(LARK_PKCS11_OpenSession(onToken, TestToken::kPin), LARK_OK);
    for (const KeyForm& f : keyForms()) {
        SCOPED_TRACE(f.form);
        // A copy, since a refused write must leave the token's objects equal to what they were.
        const auto oldObjects = token.objects;
        EXPECT_EQ(LARK_PKCS11_WriteCertAndPriKey(onToken, In(f.holder.certificate), In(f.key)),
                  f.sound ? LARK_OK : LARK_ERR_BAD_PRIVATE_KEY)
            << onToken.error();
        if (!f.sound) {
            EXPECT_EQ(token.objects, oldObjects);
            continue;
        }
        Out subject, keyId, message;
        unsigned type = 0;
        ASSERT_EQ(LARK_PKCS11_GetCertInfo(onToken, 0, &type, subject, keyId), LARK_OK);
        EXPECT_EQ(LARK_PKCS11_SignData(onToken, keyId, In("content"), message), LARK_OK) << onToken.error();
        // Removes the pair before the next round, so that the certificate at index 0 is again the
        // one just written.
        ASSERT_EQ(LARK_PKCS11_DeleteCertAndPriKey(onToken, keyId), LARK_OK);
    }
}

// Two files of one pair under one password share no salt, and both open here and in OpenSSL.
TEST_F(KeyFilePeer, EveryPfxDrawsItsSalts) {
    Out first, second;
    ASSERT_EQ(LARK_PFX_Export(handle, 0, "secret", In(alice.certificate), In(alice.key), first), LARK_OK);
    ASSERT_EQ(LARK_PFX_Export(handle, 0, "secret", In(alice.certificate), In(alice.key), second), LARK_OK);
    // The input is the same both times, so only values drawn afresh for each file can make the two
    // differ.
    EXPECT_NE(first, second);
    for (Out* file : {&first, &second}) {
        openssl.put("file.p12", file->view());
        EXPECT_THAT(openssl.run("pkcs12 -legacy -in file.p12 -passin pass:secret -noenc"),
                    HasSubstr(toPem("PRIVATE KEY", alice.key)));
        Out cert, key, caPubs;
        ASSERT_EQ(LARK_PFX_Import(handle, "secret", In(file->view()), cert, key, caPubs), LARK_OK);
        EXPECT_EQ(key, alice.key);
    }
    // The key bag's, the certificates' EncryptedData's and the MacData's salts: none is shared.
    const auto salts = [](ByteView pfx) {
        // Content of the PFX's authSafe: the list of its parts. The key bag is in the first part,
        // the certificates' EncryptedData is the second.
        const ByteString safes = derContents(derAt(pfx, {1, 1, 0}));
        const ByteString shrouded = derAt(derContents(derAt(safes, {0, 1, 0})), {0, 1, 0});
        // The first path runs from the encrypted key through its algorithm and parameters to the
        // salt. The second goes down through the EncryptedData to the same place. The third is the
        // salt beside the digest in the MacData.
        return std::vector<ByteString>{derAt(shrouded, {0, 1, 0}), derAt(safes, {1, 1, 0, 1, 1, 1, 0}),
                                       derAt(pfx, {2, 1})};
    };
    const std::vector<ByteString> firstSalts = salts(first.view());
    const std::vector<ByteString> secondSalts = salts(second.view());
    for (size_t i = 0; i < firstSalts.size(); ++i) {
        // 0x04 is the tag of an OCTET STRING, which shows that the path has led to a salt. The
        // size counts the tag and the length octet, so 10 means a salt of at least 8 octets.
        EXPECT_EQ(firstSalts[i][0], 0x04);
        EXPECT_GE(firstSalts[i].size(), 10u);
        EXPECT_NE(firstSalts[i], secondSalts[i]) << i;
    }
}

/// 32 MiB of empty elements in one SEQUENCE: the index of its components stays within the size of its content.
TEST_F(KeyFilePeer, ReadingAKeyOfEmptyElementsTakesAtMostTwiceItsSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps freed memory, so the peak says nothing of the library";
#endif
    // Read as DER, the zeros are 16,777,216 elements of two octets each, a tag 0 and a length 0.
    // One pointer of 8 octets for each would already take 128 MiB, four times the file.
    constexpr size_t kSize = size_t{32} << 20;
    const ByteString file = tlv(0x30, {ByteString::zeros(kSize)});
    Out key;
    // Begun only after the file has been built, so that the call below is what is measured.
    const PeakMemory peak;
    EXPECT_EQ(LARK_PRIKEY_Decrypt(handle, "secret", In(file), key), LARK_ERR_BAD_ENCRYPTED_KEY);
    const double times = peak.timesOf(file.size());
    EXPECT_LE(times, 2.0);
    std::printf("peak %.2f times the key\n", times);
}

TEST_F(KeyFilePeer, TheNationalSchemesFromOpenSslsPieces) {
    const ByteString aria = encrypt(Pkcs8Scheme::Aria128);
    // The derivation gives 32 octets: the first 16 are the key and the last 16 the IV. The file
    // must also name that IV in its cipher's parameters, which the next check compares.
    const ByteString stream = derive("PBKDF2", derContents(derAt(aria, {0, 1, 0, 1, 0})), 32);
    EXPECT_EQ(derAt(aria, {0, 1, 1}), tlv(0x30, {derOid("1.2.410.100001.1.20"), tlv(0x04, {stream.view().last(16)})}));
    EXPECT_EQ(decipher("aria-128-cbc", stream.view().first(16), stream.view().last(16), aria), alice.key);

    const std::pair<Pkcs8Scheme, const char*> schemes[] = {{Pkcs8Scheme::Sha1Seed, "seed-cbc"},
                                                           {Pkcs8Scheme::Sha1Aria, "aria-128-cbc"},
                                                           {Pkcs8Scheme::Sha1SeedFixedIv, "seed-cbc"}};
    for (const auto& [scheme, cipher] : schemes) {
        const ByteString file = encrypt(scheme);
        // PBKDF1 with SHA-1 gives 20 octets. The first 16 are the key; the last 4 are hashed with
        // SHA-1, and the first 16 octets of that digest are the IV. Sha1SeedFixedIv takes a
        // constant IV instead. The salt is at {0, 1, 0}, directly in the algorithm's parameters,
        // with no nested key derivation as in PBES2.
        const ByteString digest = derive("PBKDF1", derContents(derAt(file, {0, 1, 0})), 20);
        openssl.put("rest", digest.view().last(4));
        const ByteString iv = scheme == Pkcs8Scheme::Sha1SeedFixedIv ? ByteString(deployment::kPkcs8SeedIv)
                                                                     : openssl.bytes("dgst -sha1 -binary rest");
        EXPECT_EQ(decipher(cipher, digest.view().first(16), iv.view().first(16), file), alice.key) << cipher;
    }
}

TEST_F(KeyFilePeer, PfxBothWays) {
    // Root first, then the CA. The PEM chain below has the same order, and the import has to give
    // the certificates back in it.
    const ByteString caPubs = tlv(0x30, {TestPki::root().certificate, TestPki::ca().certificate});
    const std::string chain =
        toPem("CERTIFICATE", TestPki::root().certificate) + toPem("CERTIFICATE", TestPki::ca().certificate);
    Out ours;
    ASSERT_EQ(LARK_PFX_Export2(handle, "secret", In(alice.certificate), In(alice.key), In(caPubs), ours), LARK_OK);
    openssl.put("ours.p12", ours);
    const std::string contents = openssl.run("pkcs12 -legacy -in ours.p12 -passin pass:secret -noenc");
    EXPECT_THAT(contents, HasSubstr(toPem("PRIVATE KEY", alice.key)));
    for (const Identity& holder : {alice, TestPki::ca(), TestPki::root()}) {
        EXPECT_THAT(contents, HasSubstr(toPem("CERTIFICATE", holder.certificate)));
    }

    openssl.put("chain.pem", chain);
    const std::string make =
        "pkcs12 -export -in alice.pem -inkey alice.key -certfile chain.pem -name Alice -passout pass:secret ";
    // The first uses OpenSSL's older defaults, the second a MAC of a single round and two-key
    // triple DES for the key, and the third neither encryption nor a MAC.
    for (const char* options :
         {"-legacy", "-legacy -nomaciter -keypbe PBE-SHA1-2DES", "-legacy -nomac -keypbe NONE -certpbe NONE"}) {
        Out cert, key, gotCaPubs;
        ASSERT_EQ(LARK_PFX_Import(handle, "secret", In(openssl.bytes(make + options)), cert, key, gotCaPubs), LARK_OK)
            << handle.error();
        EXPECT_EQ(cert, alice.certificate);
        EXPECT_EQ(key, alice.key);
        EXPECT_EQ(gotCaPubs, caPubs);
    }
    Out cert, key, none;
    // Without `-legacy`, OpenSSL 3 encrypts by PBES2. The import has to name the cipher as
    // unsupported, and not blame the password or the file.
    EXPECT_EQ(LARK_PFX_Import(handle, "secret", In(openssl.bytes(make)), cert, key, none), LARK_ERR_UNSUPPORTED_CIPHER)
        << "PBES2";
}

}  // namespace
}  // namespace Halyard::test
