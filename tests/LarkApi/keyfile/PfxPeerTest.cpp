// PKCS#12 files made by OpenSSL, whole or from its pieces (its PKCS#12 key derivation, triple DES and HMAC), in the
// shapes that an attacker hands the library.

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/Api.h"
#include "support/Der.h"
#include "support/TestCard.h"
#include "support/TestPki.h"
#include "support/peers/OpenSsl.h"
#include "support/peers/Process.h"

namespace Halyard::test {
namespace {

using ::testing::HasSubstr;

constexpr char kSalt[] = "8 bytes!";
constexpr size_t kBlock = 8;  // of triple DES

std::string hexOf(ByteView bytes) {
    return std::string(toHex(bytes).text());
}

ByteString dataInfo(ByteView content) {
    return tlv(0x30, {derOid("1.2.840.113549.1.7.1"), tlv(0xA0, {tlv(0x04, {content})})});
}

ByteString localKeyId() {
    return tlv(0x31, {tlv(0x30, {derOid("1.2.840.113549.1.9.21"), tlv(0x31, {tlv(0x04, {hex("01")})})})});
}

ByteString keyBag(ByteView privateKeyInfo) {
    return tlv(0x30, {derOid("1.2.840.113549.1.12.10.1.1"), tlv(0xA0, {privateKeyInfo}), localKeyId()});
}

ByteString certBag(ByteView cert) {
    const ByteString value = tlv(0x30, {derOid("1.2.840.113549.1.9.22.1"), tlv(0xA0, {tlv(0x04, {cert})})});
    return tlv(0x30, {derOid("1.2.840.113549.1.12.10.1.3"), tlv(0xA0, {value}), localKeyId()});
}

/// An EncryptedData ContentInfo under pbeWithSHAAnd3-KeyTripleDES-CBC (RFC 7292, C) around `ciphertext`.
ByteString encryptedInfo(ByteView ciphertext, ByteView iterations) {
    const ByteString algorithm =
        tlv(0x30, {derOid("1.2.840.113549.1.12.1.3"), tlv(0x30, {tlv(0x04, {kSalt}), iterations})});
    const ByteString content = tlv(0x30, {derOid("1.2.840.113549.1.7.1"), algorithm, tlv(0x80, {ciphertext})});
    return tlv(0x30, {derOid("1.2.840.113549.1.7.6"), tlv(0xA0, {tlv(0x30, {derInteger(0), content})})});
}

/// A negative INTEGER of one octet.
ByteString derNegative(u8 twosComplement) {
    return tlv(0x02, {ByteView(&twosComplement, 1)});
}

class PfxPeer : public ::testing::Test {
protected:
    PfxPeer() {
        openssl.putIdentity("alice", alice);
        openssl.putIdentity("bob", TestPki::bob());
    }

    /// RFC 7292, B.2 with SHA-1, by OpenSSL; the password as a NUL-terminated BMPString.
    ByteString derive(int id, int length, ByteView salt, int iterations, const std::string& password = "secret") {
        ByteString bmp = ByteString::zeros(2 * password.size() + 2);
        for (size_t i = 0; i < password.size(); ++i) bmp[2 * i + 1] = static_cast<u8>(password[i]);
        return openssl.bytes("kdf -binary -keylen " + std::to_string(length) +
                             " -kdfopt digest:SHA1 -kdfopt hexpass:" + hexOf(bmp) + " -kdfopt hexsalt:" + hexOf(salt) +
                             " -kdfopt iter:" + std::to_string(iterations) + " -kdfopt id:" + std::to_string(id) +
                             " PKCS12KDF");
    }

    ByteString encrypt(ByteView plain, int iterations) {
        openssl.put("plain", plain);
        return openssl.bytes("enc -des-ede3-cbc -in plain -K " + hexOf(derive(1, 24, kSalt, iterations)) + " -iv " +
                             hexOf(derive(2, 8, kSalt, iterations)));
    }

    /// A PFX around these ContentInfos, with a MAC by OpenSSL unless `iterations` is 0.
    ByteString pfx(ByteView contentInfos, int iterations = 2048) {
        const ByteString safes = tlv(0x30, {contentInfos});
        const ByteString head = ByteString::concat({derInteger(3), dataInfo(safes)});
        if (iterations == 0) return tlv(0x30, {head});
        openssl.put("safes", safes);
        const ByteString key = derive(3, 20, kSalt, iterations);
        const ByteString mac =
            openssl.bytes("mac -binary -digest SHA1 -macopt hexkey:" + hexOf(key) + " -in safes HMAC");
        const ByteString digestInfo = tlv(0x30, {tlv(0x30, {derOid("1.3.14.3.2.26"), hex("0500")}), tlv(0x04, {mac})});
        return tlv(0x30, {head, tlv(0x30, {digestInfo, tlv(0x04, {kSalt}), derInteger(iterations)})});
    }

    /// A keyBag and a certBag in one EncryptedData, as RFC 7292 allows.
    ByteString bothInOne(ByteView key, int iterations = 2048) {
        const ByteString bags = tlv(0x30, {keyBag(key), certBag(alice.certificate)});
        return encryptedInfo(encrypt(bags, iterations), derInteger(iterations));
    }

    ByteString exported(const std::string& options) {
        return openssl.bytes("pkcs12 -export -in alice.pem -inkey alice.key -passout pass:secret " + options);
    }

    struct Outcome {
        int status;
        std::string error;
        bool operator<(const Outcome& other) const {
            return std::tie(status, error) < std::tie(other.status, other.error);
        }
    };

    Outcome import(ByteView file, const char* password = "secret") {
        Out cert, key, caPubs;
        const int status = LARK_PFX_Import(handle, password, In(file), cert, key, caPubs);
        if (status == LARK_OK) {
            EXPECT_EQ(key, alice.key);
        }
        return {status, handle.error()};
    }

    const Identity& alice = TestPki::alice();
    const OpenSsl openssl;
    const Handle handle;
};

// The attack: keep the IV, put X || Ci in place of the content, and watch whether the padding of Ci came out right.
TEST_F(PfxPeer, EveryChangedCiphertextAndWrongPasswordLooksTheSame) {
    const ByteString honest = bothInOne(alice.key);
    const ByteString ciphertext = derContents(derAt(honest, {1, 0, 1, 2}));
    ASSERT_GE(ciphertext.size(), 4 * kBlock);
    for (const int macIterations : {2048, 0}) {
        SCOPED_TRACE(macIterations == 0 ? "without MacData" : "with MacData");
        // A MAC, if any, stays as it was: without the password it cannot be made anew.
        const ByteString file = pfx(honest, macIterations);
        ASSERT_EQ(import(file).status, LARK_OK) << handle.error();
        std::set<Outcome> outcomes;
        for (const size_t block : {size_t{1}, size_t{3}}) {
            const ByteView target = ciphertext.view().sub(block * kBlock, kBlock);
            for (int guess = 0; guess < 256; ++guess) {
                ByteString x(ciphertext.view().sub((block - 1) * kBlock, kBlock));
                x[kBlock - 1] ^= static_cast<u8>(guess);
                const ByteString changed = derReplace(honest, {1, 0, 1, 2}, tlv(0x80, {x, target}));
                outcomes.insert(import(derReplace(file, {1}, dataInfo(tlv(0x30, {changed})))));
            }
        }
        for (int i = 0; i < 300; ++i) {
            const std::string guess = "guess " + std::to_string(i);
            outcomes.insert(import(file, guess.c_str()));
        }
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes.begin()->status, LARK_ERR_PFX_WRONG_PASSWORD);
    }
}

TEST_F(PfxPeer, AnImportSpendsAtMostThreeDerivationsAtTheCap) {
    const ByteString tenMillion = derInteger(10'000'000);
    const ByteString sixteen = [&] {
        ByteString safes;
        for (int i = 0; i < 16; ++i) safes += encryptedInfo(ByteString::zeros(4 * kBlock), tenMillion);
        return safes;
    }();
    // Eight shrouded keys under one localKeyId, beside OpenSSL's certificate safe.
    const ByteString plainSafes = derContents(derAt(exported("-legacy -nomac"), {1, 1, 0}));
    const ByteString keyBags = derContents(derAt(derAt(plainSafes, {1}), {1, 0}));
    const ByteString slowKey = derReplace(derAt(keyBags, {0}), {1, 0, 0, 1, 1}, tenMillion);
    ByteString eight;
    for (int i = 0; i < 8; ++i) eight += slowKey;

    // The largest honest file: a MAC, a key and a certificate bag, each at the cap, as OpenSSL writes it.
    const ByteString largest = exported("-legacy -iter 10000000 -maciter");
    EXPECT_EQ(derAt(largest, {2, 2}), tenMillion);
    EXPECT_EQ(import(largest).status, LARK_OK) << handle.error();
    const ByteString safes = derContents(derAt(largest, {1, 1, 0}));
    const ByteString oneMore =
        ByteString::concat({derContents(safes), encryptedInfo(hex("0000000000000000"), hex("020101"))});

    const ByteString refused[] = {
        pfx(sixteen, 0),
        pfx(ByteString::concat({derAt(plainSafes, {0}), dataInfo(tlv(0x30, {eight}))}), 0),
        derReplace(largest, {1}, dataInfo(tlv(0x30, {oneMore}))),
    };
    for (const ByteString& file : refused) {
        const Outcome outcome = import(file);
        EXPECT_EQ(outcome.status, LARK_ERR_PFX_IMPORT);
        EXPECT_THAT(outcome.error, HasSubstr("more than 30000000 iterations in all"));
    }
}

/// `file` with `replacement` at `path` inside the SafeContents of its data ContentInfo `safe`.
ByteString inPlainSafe(ByteView file, size_t safe, std::initializer_list<size_t> path, ByteView replacement) {
    const ByteString safes = derContents(derAt(file, {1, 1, 0}));
    const ByteString bags = derReplace(derContents(derAt(safes, {safe, 1, 0})), path, replacement);
    return derReplace(file, {1}, dataInfo(derReplace(safes, {safe}, dataInfo(bags))));
}

ByteString inSafes(ByteView file, std::initializer_list<size_t> path, ByteView replacement) {
    const ByteString safes = derContents(derAt(file, {1, 1, 0}));
    return derReplace(file, {1}, dataInfo(derReplace(safes, path, replacement)));
}

TEST_F(PfxPeer, CountsBelowOneAndUnusableParametersAreRefused) {
    const auto pkcs8 = [&](const std::string& scheme) {
        return openssl.bytes("pkcs8 -topk8 -in alice.key -outform DER -passout pass:secret " + scheme);
    };
    const ByteString aes = pkcs8("-v2 aes-128-cbc");
    const ByteString pbkdf2 = derAt(aes, {0, 1, 0, 1});
    const auto withKeyLength = [&](u64 length) {
        return derReplace(aes, {0, 1, 0, 1},
                          tlv(0x30, {derAt(pbkdf2, {0}), derAt(pbkdf2, {1}), derInteger(length), derAt(pbkdf2, {2})}));
    };
    const std::pair<ByteString, const char*> keyFiles[] = {
        {derReplace(pkcs8("-v1 PBE-SHA1-DES"), {0, 1, 1}, derInteger(0)), "The iteration count(0) is out of range."},
        {derReplace(pkcs8("-v1 PBE-MD5-DES"), {0, 1, 1}, derNegative(0xFB)),
         "The iteration count(-5) is out of range."},
        {derReplace(pkcs8("-v1 PBE-SHA1-3DES"), {0, 1, 1}, derInteger(0)), "The iteration count(0) is out of range."},
        {withKeyLength(5), "The key length(5) is not the cipher's."},
        {withKeyLength(32), "The key length(32) is not the cipher's."},
        {pkcs8("-v1 PBE-SHA1-RC2-64"), "RC2 with a 64-bit key is not supported."},
        {pkcs8("-v1 PBE-MD5-RC2-64"), "RC2 with a 64-bit key is not supported."},
    };
    for (const auto& [file, reason] : keyFiles) {
        for (const char* password : {"secret", "wrong"}) {
            Out key;
            EXPECT_EQ(LARK_PRIKEY_Decrypt(handle, password, In(file), key), LARK_ERR_BAD_ENCRYPTED_KEY) << reason;
            EXPECT_THAT(handle.error(), HasSubstr(reason));
        }
    }
    Out key;
    ASSERT_EQ(LARK_PRIKEY_Decrypt(handle, "secret", In(withKeyLength(16)), key), LARK_OK) << handle.error();
    EXPECT_EQ(key, alice.key);

    const ByteString withMac = exported("-legacy");
    const ByteString withoutMac = exported("-legacy -nomac -certpbe PBE-SHA1-RC2-40");
    const std::pair<ByteString, const char*> pfxFiles[] = {
        {derReplace(withMac, {2, 2}, derInteger(0)), "The iteration count(0) is out of range."},
        {derReplace(withMac, {2, 2}, derNegative(0xFF)), "The iteration count(-1) is out of range."},
        {inPlainSafe(withoutMac, 1, {0, 1, 0, 0, 1, 1}, derInteger(0)), "The iteration count(0) is out of range."},
        {inPlainSafe(withMac, 1, {0, 1, 0, 0, 1, 1}, derNegative(0xF9)), "The iteration count(-7) is out of range."},
        {inSafes(withoutMac, {0, 1, 0, 1, 1, 1, 1}, derInteger(0)), "The iteration count(0) is out of range."},
        {inSafes(withMac, {0, 1, 0, 1, 1, 1, 1}, derNegative(0xFB)), "The iteration count(-5) is out of range."},
    };
    for (const auto& [file, reason] : pfxFiles) {
        const Outcome outcome = import(file);
        EXPECT_EQ(outcome.status, LARK_ERR_PFX_IMPORT) << reason;
        EXPECT_THAT(outcome.error, HasSubstr(reason));
    }
    for (const char* digest : {"sha256", "md5"}) {
        const Outcome outcome = import(exported(std::string("-legacy -macalg ") + digest));
        EXPECT_EQ(outcome.status, LARK_ERR_UNSUPPORTED_MAC) << digest;
        EXPECT_THAT(outcome.error, HasSubstr("is not supported"));
    }
    EXPECT_EQ(import(exported("-legacy -nomaciter")).status, LARK_OK) << "an absent count is 1";
}

TEST_F(PfxPeer, KeysTravelOnlyWithTheirCertificates) {
    const ByteString& bobsKey = TestPki::bob().key;
    Out file;
    EXPECT_EQ(LARK_PFX_Export(handle, 0, "secret", In(alice.certificate), In(bobsKey), file),
              LARK_ERR_KEY_PAIR_MISMATCH);
    const Identity& kcdsa = TestPki::kcdsa2048();
    const std::tuple<const Identity&, const ByteString&, int> pairs[] = {
        {kcdsa, kcdsa.key, LARK_OK},
        {kcdsa, TestPki::kcdsa1024().key, LARK_ERR_KEY_PAIR_MISMATCH},
        {kcdsa, alice.key, LARK_ERR_KEY_PAIR_MISMATCH},
        {alice, kcdsa.key, LARK_ERR_KEY_PAIR_MISMATCH},
    };
    for (const auto& [holder, key, status] : pairs) {
        EXPECT_EQ(LARK_PFX_Export(handle, 0, "secret", In(holder.certificate), In(key), file), status);
    }
    const auto shrouded = [&](const char* holder, const char* password) {
        return openssl.bytes(std::string("pkcs8 -topk8 -v1 PBE-SHA1-3DES -outform DER -in ") + holder +
                             ".key -passout pass:" + password);
    };
    const auto seed = [&](const ByteString& key) {
        Out encrypted;
        EXPECT_EQ(LARK_PRIKEY_Encrypt(handle, LARK_CIPHER_SEED, "secret", In(key), encrypted), LARK_OK);
        return encrypted.copy();
    };
    const std::tuple<ByteString, int> encryptedKeys[] = {
        {shrouded("alice", "secret"), LARK_OK},
        {seed(alice.key), LARK_OK},
        {seed(bobsKey), LARK_ERR_KEY_PAIR_MISMATCH},
        {shrouded("bob", "secret"), LARK_ERR_KEY_PAIR_MISMATCH},
        {shrouded("alice", "other"), LARK_ERR_BAD_PRIVATE_KEY},
    };
    for (const auto& [key, status] : encryptedKeys) {
        EXPECT_EQ(LARK_PFX_Export(handle, LARK_PFX_ENCRYPTED_KEYS, "secret", In(alice.certificate), In(key), file),
                  status);
    }

    const ByteString plain = exported("-keypbe NONE -certpbe NONE -nomac");
    ASSERT_EQ(import(plain).status, LARK_OK) << handle.error();
    const ByteString five = derInteger(5);
    for (const ByteView key : {bobsKey.view(), five.view()}) {
        const ByteString changed = inPlainSafe(plain, 1, {0, 1, 0}, key);
        EXPECT_EQ(import(changed).status, LARK_ERR_KEY_PAIR_MISMATCH);
        // Out of a decryption such a key fails as a wrong password does.
        EXPECT_EQ(import(pfx(bothInOne(key))).status, LARK_ERR_PFX_WRONG_PASSWORD);
        EXPECT_EQ(import(pfx(bothInOne(key), 0)).status, LARK_ERR_PFX_WRONG_PASSWORD);
    }
    // A key under PBES2 is passed on as it is, in both directions.
    const ByteString seedKey = seed(alice.key);
    Out passed, passedCerts, passedKeys, passedKey, none;
    ASSERT_EQ(LARK_PFX_Export(handle, LARK_PFX_ENCRYPTED_KEYS, "secret", In(alice.certificate), In(seedKey), passed),
              LARK_OK);
    ASSERT_EQ(
        LARK_PFX_ImportMultiPair2(handle, LARK_PFX_ENCRYPTED_KEYS, "secret", passed, passedCerts, passedKeys, none),
        LARK_OK)
        << handle.error();
    ASSERT_EQ(LARK_UTIL_GetObject(handle, passedKeys, 0, passedKey), LARK_OK);
    EXPECT_EQ(passedKey, seedKey);

    // A shrouded key of another holder, opened for the check even when it is passed on encrypted.
    const ByteString foreign = inPlainSafe(exported("-legacy -nomac"), 1, {0, 1, 0}, shrouded("bob", "secret"));
    Out certs, keys, caPubs;
    EXPECT_EQ(LARK_PFX_ImportMultiPair2(handle, LARK_PFX_ENCRYPTED_KEYS, "secret", In(foreign), certs, keys, caPubs),
              LARK_ERR_PFX_WRONG_PASSWORD);
    EXPECT_EQ(import(foreign).status, LARK_ERR_PFX_WRONG_PASSWORD);
    EXPECT_EQ(import(inPlainSafe(exported("-legacy -nomac"), 1, {0, 1, 0}, shrouded("alice", "secret"))).status,
              LARK_OK);
}

/// `ciphertext` || X || C, where C is its second block and X its first with the last octet changed so that the block
/// that C decrypts to ends in `pad`: 01 is a good padding, 00 a bad one. `plain` is what `ciphertext` opens to.
ByteString spliced(ByteView ciphertext, ByteView plain, size_t block, u8 pad) {
    ByteString x(ciphertext.first(block));
    x[block - 1] ^= plain[2 * block - 1] ^ pad;
    return ByteString::concat({ciphertext, x, ciphertext.sub(block, block)});
}

// Nothing after the PrivateKeyInfo, the SafeContents or a bag that a decryption gives: otherwise C's padding decides
// between opening and the wrong-password status, at each of these entry points.
TEST_F(PfxPeer, ASplicedCiphertextGivesOneStatusAtEveryEntryPoint) {
    const TempDir dir;
    const auto pkcs8 = [&](const std::string& scheme) {
        return openssl.bytes("pkcs8 -topk8 -in alice.key -outform DER -passout pass:secret " + scheme);
    };
    using Open = std::function<int(ByteView file, const char* password)>;
    const Open decrypt = [&](ByteView file, const char* password) {
        Out key;
        const int status = LARK_PRIKEY_Decrypt(handle, password, In(file), key);
        if (status == LARK_OK) {
            EXPECT_EQ(key, alice.key);
        }
        return status;
    };
    const Open changePassword = [&](ByteView file, const char* password) {
        Out changed;
        return LARK_PRIKEY_ChangePasswd(handle, password, "new secret", In(file), changed);
    };
    const Open readFromDisk = [&](ByteView file, const char* password) {
        Out key;
        return LARK_MEDIA_DISK_ReadPriKey(handle, dir.put("key.der", file).c_str(), password, key);
    };
    const Open importOne = [&](ByteView file, const char* password) { return import(file, password).status; };
    const Open importMany = [&](ByteView file, const char* password) {
        Out certs, keys, caPubs;
        return LARK_PFX_ImportMultiPair(handle, password, In(file), certs, keys, caPubs);
    };
    const auto importMany2 = [&](unsigned option) {
        return Open([&, option](ByteView file, const char* password) {
            Out certs, keys, caPubs;
            return LARK_PFX_ImportMultiPair2(handle, option, password, In(file), certs, keys, caPubs);
        });
    };

    // A ciphertext and where it stands: the key file itself, or the shrouded key of a PFX without MacData.
    struct Container {
        const char* name;
        ByteString file;
        size_t block;
        bool isPfx;
        std::function<ByteString(ByteView file, ByteView replacement)> put;
        std::function<ByteString(ByteView file)> keyOf;
    };
    const ByteString pfxFile = exported("-legacy -nomac");
    const auto shroudedKey = [](ByteView file) {
        return derAt(derContents(derAt(derContents(derAt(file, {1, 1, 0})), {1, 1, 0})), {0, 1, 0});
    };
    const auto asFile = [](ByteView, ByteView replacement) { return ByteString(replacement); };
    const auto intoPfx = [&](ByteView, ByteView replacement) {
        return inPlainSafe(pfxFile, 1, {0, 1, 0}, replacement);
    };
    const auto itself = [](ByteView file) { return ByteString(file); };
    const Container containers[] = {
        {"PKCS#8 -v1 PBE-SHA1-3DES", pkcs8("-v1 PBE-SHA1-3DES"), 8, false, asFile, itself},
        {"PKCS#8 -v2 aes-256-cbc", pkcs8("-v2 aes-256-cbc"), 16, false, asFile, itself},
        {"PFX -legacy -nomac", pfxFile, 8, true, intoPfx, shroudedKey},
    };
    const std::vector<std::pair<const char*, Open>> keyFileEntries = {
        {"LARK_PRIKEY_Decrypt", decrypt},
        {"LARK_PRIKEY_ChangePasswd", changePassword},
        {"LARK_MEDIA_DISK_ReadPriKey", readFromDisk},
    };
    const std::vector<std::pair<const char*, Open>> pfxEntries = {
        {"LARK_PFX_Import", importOne},
        {"LARK_PFX_ImportMultiPair", importMany},
        {"LARK_PFX_ImportMultiPair2", importMany2(0)},
        {"LARK_PFX_ImportMultiPair2 with encrypted keys", importMany2(LARK_PFX_ENCRYPTED_KEYS)},
    };

    for (const Container& container : containers) {
        const ByteString epki = container.keyOf(container.file);
        const ByteString ciphertext = derContents(derAt(epki, {1}));
        const auto withPad = [&](u8 pad) {
            const ByteString changed = spliced(ciphertext, alice.key, container.block, pad);
            return container.put(container.file, derReplace(epki, {1}, tlv(0x04, {changed})));
        };
        const ByteString goodPadding = withPad(0x01);
        const ByteString badPadding = withPad(0x00);
        const bool isPfx = container.isPfx;
        for (const auto& [entry, open] : isPfx ? pfxEntries : keyFileEntries) {
            SCOPED_TRACE(std::string(container.name) + " through " + entry);
            ASSERT_EQ(open(container.file, "secret"), LARK_OK) << handle.error();
            std::set<std::pair<int, std::string>> outcomes;
            for (const auto& [file, password] : {std::pair<ByteView, const char*>{goodPadding, "secret"},
                                                 {badPadding, "secret"},
                                                 {container.file, "wrong"}}) {
                const int status = open(file, password);
                outcomes.insert({status, handle.error()});
            }
            EXPECT_EQ(outcomes.size(), 1u);
            EXPECT_EQ(outcomes.begin()->first, isPfx ? LARK_ERR_PFX_WRONG_PASSWORD : LARK_ERR_WRONG_KEY_PASSWORD);
        }
    }
}

// A certificate bag is read whatever its value: an X.509 one that does not decode, even one that starts as a WTLS
// certificate does, gives no pair, in the clear or out of a decryption.
TEST_F(PfxPeer, NoCertificateBagPassesUnread) {
    const ByteString bags = tlv(0x30, {keyBag(alice.key), certBag(hex("01 02 03 04"))});
    EXPECT_EQ(import(pfx(dataInfo(bags), 0)).status, LARK_ERR_PFX_IMPORT);
    EXPECT_EQ(import(pfx(encryptedInfo(encrypt(bags, 1), derInteger(1)), 0)).status, LARK_ERR_PFX_WRONG_PASSWORD);
    const ByteString honest = tlv(0x30, {keyBag(alice.key), certBag(alice.certificate)});
    EXPECT_EQ(import(pfx(encryptedInfo(encrypt(honest, 1), derInteger(1)), 0)).status, LARK_OK) << handle.error();
}

/// The three ways to change a ciphertext C = c0 || c1 || ... under CBC, each with X = c0 whose last octet is xored with
/// `guess`, so that the last block decrypts to c1's plaintext with that octet changed: X || c1 in place of the last
/// two blocks (the file's own length), after all of C (the classic splice), or c0 || X || c1 alone under an IV that
/// turns the first block into the head of one element that swallows the rest up to a padding of 01.
enum class Forgery { SameLength, Classic, ForgedIv };

struct Forged {
    ByteString ciphertext;
    ByteString iv;  ///< empty where the IV stays
};

Forged forge(Forgery forgery, ByteView ciphertext, ByteView iv, ByteView plain, size_t block, u8 guess) {
    ByteString x(ciphertext.first(block));
    x[block - 1] ^= guess;
    const ByteView c1 = ciphertext.sub(block, block);
    switch (forgery) {
        case Forgery::SameLength: return {ByteString::concat({ciphertext.first(ciphertext.size() - 2 * block), x, c1})};
        case Forgery::Classic: return {ByteString::concat({ciphertext, x, c1})};
        case Forgery::ForgedIv: break;
    }
    // 30 LL 02 01 00 30 03 06 01 00 04 KK: a PrivateKeyInfo of an unknown algorithm, or 30 LL 04 KK in a short block.
    const size_t length = 3 * block - 1;
    ByteString head = block == 16 ? hex("3000020100300306010004") : hex("300004");
    head[1] = static_cast<u8>(length - 2);
    const u8 octets = static_cast<u8>(length - head.size() - 1);
    head += ByteView(&octets, 1);
    ByteString forgedIv(iv);
    for (size_t i = 0; i < head.size(); ++i) forgedIv[i] ^= plain[i] ^ head[i];
    return {ByteString::concat({ciphertext.first(block), x, c1}), forgedIv};
}

// Every change to a key file or a PFX that someone without the password can make, at every way in: one status and one
// text for all 256 values of the octet that decides the padding, and for a wrong password; a file that is to be deleted
// stays; the right password still opens the file as it was.
TEST_F(PfxPeer, ForgedAndSplicedFilesGiveOneAnswerAtEveryEntryPoint) {
    const TempDir dir;
    const TestCard card;
    ASSERT_EQ(LARK_MEDIA_Load(handle, card.path()), LARK_OK);
    constexpr int kCard = 1;
    const char* pin = TestCard::kPin;
    const auto pkcs8 = [&](const std::string& scheme) {
        return openssl.bytes("pkcs8 -topk8 -iter 1 -in alice.key -outform DER -passout pass:secret " + scheme);
    };
    const auto sealed = [&](unsigned cipher) {
        Out encrypted;
        EXPECT_EQ(LARK_PRIKEY_Encrypt(handle, cipher, "secret", In(alice.key), encrypted), LARK_OK);
        return encrypted.copy();
    };
    const auto sealedOnCard = [&] {
        Out encrypted;
        EXPECT_EQ(LARK_MEDIA_CARD_WritePriKey(handle, kCard, LARK_CIPHER_SEED, pin, "secret", In(alice.key)), LARK_OK);
        EXPECT_EQ(LARK_MEDIA_CARD_ReadPriKey(handle, kCard, pin, nullptr, encrypted), LARK_OK);
        return encrypted.copy();
    };

    struct Entry {
        const char* name;
        int wrongPassword;
        /// Gives the status; `kept` tells whether a file that it may delete is still there.
        std::function<int(ByteView file, const char* password, bool& kept)> open;
    };
    const auto onDisk = [&](ByteView file) { return dir.put("key.der", file); };
    const auto onCard = [&](ByteView file) {
        EXPECT_EQ(LARK_MEDIA_CARD_WritePriKey(handle, kCard, 0, pin, nullptr, In(file)), LARK_OK);
    };
    const auto cardHas = [&](ByteView file) {
        Out stored;
        return LARK_MEDIA_CARD_ReadPriKey(handle, kCard, pin, nullptr, stored) == LARK_OK && stored == file;
    };
    const auto delivered = [&](int status, const Out& key) {
        if (status == LARK_OK) {
            EXPECT_EQ(key, alice.key);
        }
        return status;
    };
    const std::vector<Entry> keyFileEntries = {
        {"LARK_PRIKEY_Decrypt", LARK_ERR_WRONG_KEY_PASSWORD,
         [&](ByteView file, const char* password, bool&) {
             Out key;
             return delivered(LARK_PRIKEY_Decrypt(handle, password, In(file), key), key);
         }},
        {"LARK_PRIKEY_ChangePasswd", LARK_ERR_WRONG_KEY_PASSWORD,
         [&](ByteView file, const char* password, bool&) {
             Out changed;
             return LARK_PRIKEY_ChangePasswd(handle, password, "new secret", In(file), changed);
         }},
        {"LARK_MEDIA_DISK_ReadPriKey", LARK_ERR_WRONG_KEY_PASSWORD,
         [&](ByteView file, const char* password, bool&) {
             Out key;
             return delivered(LARK_MEDIA_DISK_ReadPriKey(handle, onDisk(file).c_str(), password, key), key);
         }},
        {"LARK_MEDIA_DISK_DeletePriKey", LARK_ERR_WRONG_KEY_PASSWORD,
         [&](ByteView file, const char* password, bool& kept) {
             const int status = LARK_MEDIA_DISK_DeletePriKey(handle, password, onDisk(file).c_str());
             kept = dir.has("key.der") && dir.get("key.der") == file;
             return status;
         }},
        {"LARK_MEDIA_CARD_ReadPriKey", LARK_ERR_WRONG_KEY_PASSWORD,
         [&](ByteView file, const char* password, bool&) {
             onCard(file);
             Out key;
             return delivered(LARK_MEDIA_CARD_ReadPriKey(handle, kCard, pin, password, key), key);
         }},
        {"LARK_MEDIA_CARD_DeletePriKey", LARK_ERR_WRONG_KEY_PASSWORD,
         [&](ByteView file, const char* password, bool& kept) {
             onCard(file);
             const int status = LARK_MEDIA_CARD_DeletePriKey(handle, kCard, pin, password);
             kept = cardHas(file);
             return status;
         }},
        {"LARK_PFX_Export with encrypted keys", LARK_ERR_BAD_PRIVATE_KEY,
         [&](ByteView file, const char* password, bool&) {
             Out pfx;
             return LARK_PFX_Export(handle, LARK_PFX_ENCRYPTED_KEYS, password, In(alice.certificate), In(file), pfx);
         }},
    };
    const auto importMany2 = [&](unsigned option) {
        return [&, option](ByteView file, const char* password, bool&) {
            Out certs, keys, caPubs;
            return LARK_PFX_ImportMultiPair2(handle, option, password, In(file), certs, keys, caPubs);
        };
    };
    const std::vector<Entry> pfxEntries = {
        {"LARK_PFX_Import", LARK_ERR_PFX_WRONG_PASSWORD,
         [&](ByteView file, const char* password, bool&) { return import(file, password).status; }},
        {"LARK_PFX_ImportMultiPair", LARK_ERR_PFX_WRONG_PASSWORD,
         [&](ByteView file, const char* password, bool&) {
             Out certs, keys, caPubs;
             return LARK_PFX_ImportMultiPair(handle, password, In(file), certs, keys, caPubs);
         }},
        {"LARK_PFX_ImportMultiPair2", LARK_ERR_PFX_WRONG_PASSWORD, importMany2(0)},
        {"LARK_PFX_ImportMultiPair2 with encrypted keys", LARK_ERR_PFX_WRONG_PASSWORD,
         importMany2(LARK_PFX_ENCRYPTED_KEYS)},
    };

    // Where a ciphertext stands in a file, and what its first block decrypts to where the IV can be forged.
    struct Target {
        std::string name;
        ByteString file;
        size_t block;
        bool hasIv;
        std::function<ByteString(ByteView file)> ciphertext;
        std::function<ByteString(ByteView file)> iv;
        std::function<ByteString(ByteView file, const Forged& forged)> put;
        const std::vector<Entry>& entries;
    };
    const auto keyFile = [&](std::string name, ByteString file, size_t block, bool hasIv) {
        return Target{
            std::move(name),
            std::move(file),
            block,
            hasIv,
            [](ByteView f) { return derContents(derAt(f, {1})); },
            [](ByteView f) {
                return derContents(derAt(f, {0, 1, 1, 1}));
            },
            [](ByteView f, const Forged& forged) {
                ByteString changed = derReplace(f, {1}, tlv(0x04, {forged.ciphertext}));
                return forged.iv.empty() ? changed : derReplace(changed, {0, 1, 1, 1}, tlv(0x04, {forged.iv}));
            },
            keyFileEntries};
    };
    // In a PFX: its shrouded key, with MacData that is kept or dropped, or its encrypted certificate safe.
    const auto shroudedIn = [&](std::string name, ByteString pfxFile, size_t block, bool hasIv, bool dropMac) {
        const auto epkiOf = [](ByteView f) {
            return derAt(derContents(derAt(derContents(derAt(f, {1, 1, 0})), {1, 1, 0})), {0, 1, 0});
        };
        Target inner = keyFile("", {}, block, hasIv);
        return Target{std::move(name),
                      pfxFile,
                      block,
                      hasIv,
                      [=](ByteView f) { return inner.ciphertext(epkiOf(f)); },
                      [=](ByteView f) { return inner.iv(epkiOf(f)); },
                      [=](ByteView f, const Forged& forged) {
                          const ByteString changed = inPlainSafe(f, 1, {0, 1, 0}, inner.put(epkiOf(f), forged));
                          return dropMac ? tlv(0x30, {derAt(changed, {0}), derAt(changed, {1})}) : changed;
                      },
                      pfxEntries};
    };
    const ByteString legacy = exported("-legacy -iter 1 -nomac");
    const ByteString pbes2Key = exported("-certpbe NONE -keypbe AES-128-CBC -iter 1 -nomac");
    const ByteString withMac = exported("-legacy -iter 1 -maciter");
    const Target targets[] = {
        keyFile("PKCS#8 PBE-SHA1-3DES", pkcs8("-v1 PBE-SHA1-3DES"), 8, false),
        keyFile("PKCS#8 PBES2 3DES", pkcs8("-v2 des-ede3-cbc"), 8, true),
        keyFile("PKCS#8 PBES2 AES-128", pkcs8("-v2 aes-128-cbc"), 16, true),
        keyFile("PKCS#8 PBES2 AES-256", pkcs8("-v2 aes-256-cbc"), 16, true),
        keyFile("PKCS#8 PBES2 ARIA-128", pkcs8("-v2 aria-128-cbc"), 16, true),
        keyFile("PKCS#8 PBES2 SEED", sealed(LARK_CIPHER_SEED), 16, true),
        keyFile("PKCS#8 PBES2 ARIA-256", sealed(LARK_CIPHER_ARIA256), 16, true),
        keyFile("PKCS#8 PBES1 SEED, as a card keeps it", sealedOnCard(), 16, false),
        shroudedIn("PFX without MacData, PBE-SHA1-3DES key", legacy, 8, false, false),
        shroudedIn("PFX without MacData, PBES2 key", pbes2Key, 16, true, false),
        shroudedIn("PFX with its MacData kept", withMac, 8, false, false),
        shroudedIn("PFX with its MacData dropped", withMac, 8, false, true),
        Target{"PFX whose key and certificate are in one EncryptedData",
               pfx(bothInOne(alice.key, 1), 0),
               8,
               false,
               [](ByteView f) {
                   return derContents(derAt(derContents(derAt(f, {1, 1, 0})), {0, 1, 0, 1, 2}));
               },
               {},
               [](ByteView f, const Forged& forged) {
                   return inSafes(f, {0, 1, 0, 1, 2}, tlv(0x80, {forged.ciphertext}));
               },
               pfxEntries},
    };

    for (const Target& target : targets) {
        const ByteString ciphertext = target.ciphertext(target.file);
        ASSERT_GE(ciphertext.size(), 3 * target.block) << target.name;
        const ByteString iv = target.hasIv ? target.iv(target.file) : ByteString();
        for (const Entry& entry : target.entries) {
            SCOPED_TRACE(target.name + " through " + entry.name);
            std::set<std::pair<int, std::string>> outcomes;
            bool kept = true;
            for (const Forgery forgery : {Forgery::SameLength, Forgery::Classic, Forgery::ForgedIv}) {
                if (forgery == Forgery::ForgedIv && !target.hasIv) continue;
                for (int guess = 0; guess < 256; ++guess) {
                    const Forged forged =
                        forge(forgery, ciphertext, iv, alice.key, target.block, static_cast<u8>(guess));
                    const ByteString file = target.put(target.file, forged);
                    bool stays = true;
                    outcomes.insert({entry.open(file, "secret", stays), handle.error()});
                    kept = kept && stays;
                }
            }
            bool stays = true;
            outcomes.insert({entry.open(target.file, "wrong", stays), handle.error()});
            EXPECT_TRUE(kept && stays);
            EXPECT_EQ(outcomes.size(), 1u) << outcomes.begin()->second << " | " << outcomes.rbegin()->second;
            EXPECT_EQ(outcomes.begin()->first, entry.wrongPassword);
            EXPECT_EQ(entry.open(target.file, "secret", stays), LARK_OK) << handle.error();
        }
    }
}

/// Whether the components that follow `pos` in `known`, read as a PrivateKeyInfo reads those after its key, end where
/// a padding of 01 begins two blocks or more past the known octets: in the last block, after a block the attacker
/// varies.
std::optional<size_t> unreadComponentsEnd(ByteView known, size_t pos, size_t block) {
    const auto isTag = [](u8 octet) {
        const int number = octet & 0x1F;
        if (number == 0x1F || octet == 0x80 || octet == 0xA0) return false;
        return (octet & 0xC0) != 0 || number <= 12 || (number >= 16 && number <= 28) || number == 30;
    };
    while (pos + 2 <= known.size() && isTag(known[pos]) && known[pos + 1] != 0x80) {
        size_t header = 2;
        size_t length = known[pos + 1];
        if (length > 0x80) {
            const size_t octets = length - 0x80;
            if (octets > 2 || pos + 2 + octets > known.size()) return std::nullopt;
            length = 0;
            for (size_t i = 0; i < octets; ++i) length = length << 8 | known[pos + 2 + i];
            header += octets;
        }
        pos += header + length;
    }
    if (pos < known.size() + 2 * block - 1 || pos % block != block - 1 || pos > known.size() + 64 * block)
        return std::nullopt;
    return pos;
}

// A key whose parts agree opens nothing when anything follows it that goes unread. The attacker knows the plaintext of
// the blocks that carry the head of the file and the public key, so D(c) for each of those c; after the key's own
// blocks he puts a chain of them whose plaintext reads as components after the key, a PrivateKeyInfo's later version's,
// that reach past a block X he varies into the last block C, with the file's length in the first block through the
// IV. Were they passed over, the file would open exactly when D(C) xor X ends in 01.
TEST_F(PfxPeer, AKeyFollowedByWhatGoesUnreadOpensNothing) {
    const ByteString& plain = alice.key;
    const ByteString rsa = derContents(derAt(plain, {2}));
    const std::vector<ByteString> parts = derChildren(rsa);
    const size_t known = plain.size() - derContents(rsa).size() + parts[0].size() + parts[1].size() + parts[2].size();
    constexpr size_t kAes = 16;
    const auto xorOf = [](ByteView a, ByteView b) {
        ByteString result(a);
        for (size_t i = 0; i < result.size(); ++i) result[i] ^= b[i];
        return result;
    };
    size_t files = 0;
    for (bool tried = false; !tried; ++files) {
        ASSERT_LT(files, 64u) << "no file gave a chain";
        const ByteString file =
            openssl.bytes("pkcs8 -topk8 -iter 1 -in alice.key -outform DER -passout pass:secret -v2 aes-128-cbc");
        const ByteString ciphertext = derContents(derAt(file, {1}));
        const ByteString iv = derContents(derAt(file, {0, 1, 1, 1}));
        const auto block = [&](size_t i) { return ciphertext.view().sub(i * kAes, kAes); };
        const size_t blocks = ciphertext.size() / kAes;
        ByteString padded = plain;
        while (padded.size() < ciphertext.size()) padded += ByteView(hex("00"));
        for (size_t i = plain.size(); i < padded.size(); ++i) padded[i] = static_cast<u8>(padded.size() - plain.size());
        std::vector<ByteString> decrypted;  // D(c) of the blocks of known plaintext
        for (size_t i = 0; (i + 1) * kAes <= known; ++i)
            decrypted.push_back(xorOf(padded.view().sub(i * kAes, kAes), i == 0 ? iv.view() : block(i - 1)));

        const size_t keyBlocks = (plain.size() + kAes - 1) / kAes;
        const ByteView head = padded.view().first(keyBlocks * kAes);
        std::vector<size_t> chain;
        std::optional<size_t> end;
        for (size_t count = 1; count <= 3 && !end; ++count) {
            for (size_t pick = 0; pick < std::pow(decrypted.size(), count) && !end; ++pick) {
                chain.clear();
                ByteString reads(head);
                for (size_t rest = pick, i = 0; i < count; ++i, rest /= decrypted.size()) {
                    chain.push_back(rest % decrypted.size());
                    reads += xorOf(decrypted[chain.back()], i == 0 ? block(keyBlocks - 1) : block(chain[i - 1]));
                }
                end = unreadComponentsEnd(reads, plain.size(), kAes);
            }
        }
        if (!end) continue;
        tried = true;

        const size_t target = blocks - 8;  // well inside the private exponents
        std::set<std::pair<int, std::string>> outcomes;
        for (int guess = 0; guess < 256; ++guess) {
            ByteString forged(ciphertext.view().first(keyBlocks * kAes));
            for (const size_t i : chain) forged += block(i);
            while (forged.size() + 2 * kAes < *end + 1) forged += block(1);
            ByteString x(block(target - 2));
            x[kAes - 1] = static_cast<u8>(guess);
            forged += ByteString::concat({x, block(target)});
            ByteString first(head.first(kAes));
            first[2] = static_cast<u8>((*end - 4) >> 8);
            first[3] = static_cast<u8>(*end - 4);
            const ByteString changed = derReplace(derReplace(file, {1}, tlv(0x04, {forged})), {0, 1, 1, 1},
                                                  tlv(0x04, {xorOf(iv, xorOf(head.first(kAes), first))}));
            Out key;
            outcomes.insert({LARK_PRIKEY_Decrypt(handle, "secret", In(changed), key), handle.error()});
        }
        Out key;
        outcomes.insert({LARK_PRIKEY_Decrypt(handle, "wrong", In(file), key), handle.error()});
        EXPECT_EQ(outcomes.size(), 1u) << outcomes.begin()->second << " | " << outcomes.rbegin()->second;
        EXPECT_EQ(outcomes.begin()->first, LARK_ERR_WRONG_KEY_PASSWORD);
        EXPECT_EQ(LARK_PRIKEY_Decrypt(handle, "secret", In(file), key), LARK_OK) << handle.error();
    }
}

// Free text at the end of a plaintext, a bag's friendlyName or a key's identity random, is what no reading can check:
// X || C in place of the last two blocks leaves the element whole and sound, and only the padding would tell. It is
// never looked at, so all 256 values of its last octet give one answer, whatever the length of the plaintext.
TEST_F(PfxPeer, ASpliceInFreeTextTellsNothingOfThePadding) {
    const auto bmp = [](size_t length) {
        ByteString name = ByteString::zeros(2 * length);
        for (size_t i = 0; i < length; ++i) name[2 * i + 1] = static_cast<u8>('a' + i);
        return name;
    };
    const auto namedCertBag = [&](size_t nameLength) {
        const ByteString name = tlv(0x30, {derOid("1.2.840.113549.1.9.20"), tlv(0x31, {tlv(0x1E, {bmp(nameLength)})})});
        const ByteString id = tlv(0x30, {derOid("1.2.840.113549.1.9.21"), tlv(0x31, {tlv(0x04, {hex("01")})})});
        const ByteString value =
            tlv(0x30, {derOid("1.2.840.113549.1.9.22.1"), tlv(0xA0, {tlv(0x04, {alice.certificate})})});
        return tlv(0x30, {derOid("1.2.840.113549.1.12.10.1.3"), tlv(0xA0, {value}), tlv(0x31, {id, name})});
    };
    struct Row {
        std::string name;
        ByteString ciphertext;
        size_t block;
        std::function<int(ByteView ciphertext, const char* password)> open;
    };
    std::vector<Row> rows;
    for (size_t nameLength = 8; nameLength < 16; ++nameLength) {
        const ByteString certs = tlv(0x30, {namedCertBag(nameLength)});
        const auto open = [this](ByteView ciphertext, const char* password) {
            const ByteString keys = dataInfo(tlv(0x30, {keyBag(alice.key)}));
            return import(pfx(ByteString::concat({encryptedInfo(ciphertext, derInteger(1)), keys}), 0), password)
                .status;
        };
        rows.push_back({"PFX, a friendlyName of " + std::to_string(nameLength), encrypt(certs, 1), kBlock, open});
    }
    // Every length modulo a block of triple DES, and some of SEED's.
    for (size_t randomLength = 32; randomLength < 48; ++randomLength) {
        const ByteString key = alice.keyWithRandom(ByteString::zeros(randomLength));
        for (const unsigned cipher : {LARK_CIPHER_SEED, LARK_CIPHER_3DES}) {
            if (cipher == LARK_CIPHER_SEED && randomLength % 4 != 0) continue;
            Out file;
            ASSERT_EQ(LARK_PRIKEY_Encrypt(handle, cipher, "secret", In(key), file), LARK_OK) << handle.error();
            const auto open = [this, wrapper = file.copy()](ByteView ciphertext, const char* password) {
                Out opened;
                return LARK_PRIKEY_Decrypt(handle, password, In(derReplace(wrapper, {1}, tlv(0x04, {ciphertext}))),
                                           opened);
            };
            rows.push_back({"PKCS#8, a random of " + std::to_string(randomLength), derContents(derAt(file.view(), {1})),
                            cipher == LARK_CIPHER_SEED ? size_t{16} : kBlock, open});
        }
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.open(row.ciphertext, "secret"), LARK_OK) << handle.error();
        const ByteView ciphertext = row.ciphertext;
        std::set<std::pair<int, std::string>> outcomes;
        for (int guess = 0; guess < 256; ++guess) {
            ByteString x(ciphertext.first(row.block));
            x[row.block - 1] ^= static_cast<u8>(guess);
            const ByteString spliced = ByteString::concat(
                {ciphertext.first(ciphertext.size() - 2 * row.block), x, ciphertext.sub(row.block, row.block)});
            outcomes.insert({row.open(spliced, "secret"), handle.error()});
        }
        EXPECT_EQ(outcomes.size(), 1u) << outcomes.begin()->second << " | " << outcomes.rbegin()->second;
    }
}

// A key whose RSA public exponent is longer than 33 bits is not imported, as no reader of a key takes one.
TEST_F(PfxPeer, ImportsRsaKeysWithPublicExponentsOfAtMost33Bits) {
    const std::pair<const char*, int> exponents[] = {
        {"3", LARK_OK}, {"65537", LARK_OK}, {"8589934591", LARK_OK}, {"8589934593", LARK_ERR_KEY_PAIR_MISMATCH}};
    for (const auto& [exponent, status] : exponents) {
        openssl.run(std::string("genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -pkeyopt rsa_keygen_pubexp:") +
                    exponent + " -out exponent.key 2>/dev/null");
        openssl.run("req -x509 -key exponent.key -subj /CN=Exponent -days 30 -out exponent.pem 2>/dev/null");
        const ByteString file = openssl.bytes(
            "pkcs12 -export -in exponent.pem -inkey exponent.key -passout pass:secret -keypbe NONE -certpbe NONE "
            "-nomac");
        Out cert, key, caPubs;
        EXPECT_EQ(LARK_PFX_Import(handle, "secret", In(file), cert, key, caPubs), status) << exponent << handle.error();
    }
}

// The same attack on a PKCS#8 file, and its one block that decrypts to nothing but padding.
TEST_F(PfxPeer, APkcs8FileHasOneStatusToo) {
    const ByteString file =
        openssl.bytes("pkcs8 -topk8 -v2 aes-128-cbc -in alice.key -outform DER -passout pass:secret");
    const ByteString ciphertext = derContents(derAt(file, {1}));
    ByteString iv = derContents(derAt(file, {0, 1, 1, 1}));
    for (size_t i = 0; i < iv.size(); ++i) iv[i] ^= alice.key[i] ^ 0x10;
    std::set<std::pair<int, std::string>> outcomes;
    const auto open = [&](ByteView changed, const char* password = "secret") {
        Out key;
        outcomes.insert({LARK_PRIKEY_Decrypt(handle, password, In(changed), key), handle.error()});
    };
    open(derReplace(derReplace(file, {1}, tlv(0x04, {ciphertext.view().first(16)})), {0, 1, 1, 1}, tlv(0x04, {iv})));
    for (int guess = 0; guess < 256; ++guess) {
        ByteString x(ciphertext.view().sub(16, 16));
        x[15] ^= static_cast<u8>(guess);
        open(derReplace(file, {1}, tlv(0x04, {x, ciphertext.view().sub(32, 16)})));
    }
    open(file, "wrong");
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes.begin()->first, LARK_ERR_WRONG_KEY_PASSWORD);
}

/// What `openssl pkcs12 -info` finds in a file, as DER in the file's order.
struct Found {
    std::vector<ByteString> keys;
    std::vector<ByteString> certs;
};

/// What an import gives: the first pair, and the CA certificates.
struct Imported {
    int status;
    std::string error;
    int pairs = 0;
    ByteString cert;
    ByteString key;
    ByteString caPubs;
};

class PfxOfOpenSsl : public PfxPeer {
protected:
    PfxOfOpenSsl() {
        openssl.putIdentity("ca", TestPki::ca());
        openssl.putIdentity("root", TestPki::root());
        openssl.run("req -x509 -key alice.key -subj /CN=Alice -days 30 -out alice2.pem 2>/dev/null");
        const auto pems = [](std::initializer_list<const ByteString*> certs) {
            std::string text;
            for (const ByteString* cert : certs) text += toPem("CERTIFICATE", *cert);
            return ByteString(text);
        };
        const ByteString alice2 = openssl.bytes("x509 -in alice2.pem -outform DER");
        const ByteString& ca = TestPki::ca().certificate;
        const ByteString& root = TestPki::root().certificate;
        openssl.put("chain.pem", pems({&ca, &root}));
        openssl.put("all.pem", pems({&ca, &root, &alice.certificate}));
        openssl.put("two.pem", pems({&alice.certificate, &alice2}));
        openssl.put("again.pem", pems({&ca, &root, &alice.certificate, &alice.certificate}));
    }

    Found openSslFinds(ByteView file) const {
        openssl.put("found.p12", file);
        const std::string text =
            openssl.run("pkcs12 -info -legacy -in found.p12 -passin pass:secret -noenc 2>/dev/null");
        Found found;
        for (size_t at = text.find("-----BEGIN "); at != std::string::npos; at = text.find("-----BEGIN ", at)) {
            const size_t stop = text.find('\n', text.find("-----END ", at));
            const std::string block = text.substr(at, stop - at) + "\n";
            openssl.put("block.pem", ByteString(block));
            if (block.starts_with("-----BEGIN PRIVATE KEY-----")) {
                found.keys.push_back(openssl.bytes("pkcs8 -topk8 -nocrypt -in block.pem -outform DER"));
            } else {
                found.certs.push_back(openssl.bytes("x509 -in block.pem -outform DER"));
            }
            at = stop;
        }
        return found;
    }

    std::string publicKeyOfCert(ByteView cert) const {
        openssl.put("cert.der", cert);
        return openssl.run("x509 -inform DER -in cert.der -noout -pubkey");
    }
    std::string publicKeyOfKey(ByteView key) const {
        openssl.put("key.der", key);
        return openssl.run("pkey -inform DER -in key.der -pubout");
    }

    enum class Way { Import, ImportMultiPair, ImportMultiPair2, Encrypted };
    static constexpr Way kWays[] = {Way::Import, Way::ImportMultiPair, Way::ImportMultiPair2, Way::Encrypted};
    static const char* nameOf(Way way) {
        switch (way) {
            case Way::Import: return "LARK_PFX_Import";
            case Way::ImportMultiPair: return "LARK_PFX_ImportMultiPair";
            case Way::ImportMultiPair2: return "LARK_PFX_ImportMultiPair2";
            case Way::Encrypted: break;
        }
        return "LARK_PFX_ImportMultiPair2 with LARK_PFX_ENCRYPTED_KEYS";
    }

    Imported through(Way way, ByteView file, const char* password = "secret") const {
        Out certs, keys, caPubs;
        const int status = way == Way::Import ? LARK_PFX_Import(handle, password, In(file), certs, keys, caPubs)
                           : way == Way::ImportMultiPair
                               ? LARK_PFX_ImportMultiPair(handle, password, In(file), certs, keys, caPubs)
                               : LARK_PFX_ImportMultiPair2(handle, way == Way::Encrypted ? LARK_PFX_ENCRYPTED_KEYS : 0,
                                                           password, In(file), certs, keys, caPubs);
        Imported got{status, handle.error()};
        if (status != LARK_OK) return got;
        got.caPubs = caPubs.copy();
        if (way == Way::Import) {
            got.pairs = 1;
            got.cert = certs.copy();
            got.key = keys.copy();
            return got;
        }
        EXPECT_EQ(LARK_UTIL_GetObjectCount(handle, certs, &got.pairs), LARK_OK);
        Out cert, key;
        EXPECT_EQ(LARK_UTIL_GetObject(handle, certs, 0, cert), LARK_OK);
        EXPECT_EQ(LARK_UTIL_GetObject(handle, keys, 0, key), LARK_OK);
        got.cert = cert.copy();
        got.key = key.copy();
        return got;
    }

    /// An EncryptedPrivateKeyInfo that OpenSSL and LARK_PRIKEY_Decrypt open under the file's password to `key`.
    void expectEncrypted(ByteView encrypted, ByteView key) const {
        EXPECT_NE(encrypted, key);
        Out opened;
        EXPECT_EQ(LARK_PRIKEY_Decrypt(handle, "secret", In(encrypted), opened), LARK_OK) << handle.error();
        EXPECT_EQ(opened, key);
        openssl.put("encrypted.der", encrypted);
        openssl.run("pkcs8 -inform DER -in encrypted.der -passin pass:secret -out opened.pem");
        EXPECT_EQ(openssl.bytes("pkcs8 -topk8 -nocrypt -in opened.pem -outform DER"), key);
    }

    /// The MAC and the encryption of -legacy, each on or off.
    static std::vector<std::string> legacyMixes() {
        std::vector<std::string> mixes;
        for (const char* key : {"", " -keypbe NONE"}) {
            for (const char* certs : {"", " -certpbe NONE"}) {
                for (const char* mac : {"", " -nomac"}) mixes.push_back(std::string("-legacy") + key + certs + mac);
            }
        }
        return mixes;
    }

    ByteString made(const std::string& shape, const std::string& mix) const {
        return openssl.bytes("pkcs12 -export -passout pass:secret " + shape + " " + mix + " 2>/dev/null");
    }
};

// Every file that OpenSSL makes of a key and its certificate, tied by localKeyId or not, with a chain or without,
// through every import: the key and the certificate that `openssl pkcs12 -info` finds and pairs by the public key,
// the other certificates in their order, and under LARK_PFX_ENCRYPTED_KEYS a key that opens under the password, an
// EncryptedPrivateKeyInfo also where the file holds the key in the clear.
TEST_F(PfxOfOpenSsl, ReadsWhatOpenSslReadsInEveryFileItMakes) {
    const char* shapes[] = {
        "-in alice.pem -inkey alice.key -certfile chain.pem",
        "-in alice.pem -inkey alice.key",
        "-nocerts -inkey alice.key -certfile all.pem",
        "-nocerts -inkey alice.key -certfile alice.pem",
    };
    struct Row {
        std::string shape;
        std::string mix;
        int status;
    };
    std::vector<Row> rows;
    for (const char* shape : shapes) {
        for (const std::string& mix : legacyMixes()) rows.push_back({shape, mix, LARK_OK});
        // OpenSSL 3's defaults: PBES2 around the certificates and an HMAC-SHA256 MAC, and a key under PBES2 with AES.
        rows.push_back({shape, "", LARK_ERR_UNSUPPORTED_CIPHER});
        rows.push_back({shape, "-certpbe NONE", LARK_ERR_UNSUPPORTED_MAC});
        rows.push_back({shape, "-certpbe NONE -nomac", LARK_OK});
        rows.push_back({shape, "-certpbe NONE -macalg sha1", LARK_OK});
        rows.push_back({shape, "-keypbe NONE -certpbe NONE -macalg sha1", LARK_OK});
    }
    rows.push_back({"-nocerts -inkey alice.key -certfile again.pem", "-legacy", LARK_OK});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.shape + " " + row.mix);
        const ByteString file = made(row.shape, row.mix);
        const Found found = openSslFinds(file);
        ASSERT_EQ(found.keys.size(), 1u);
        const ByteString& key = found.keys[0];
        EXPECT_EQ(key, alice.key);
        // OpenSSL's pair: the certificate whose public key is the key's, wherever it stands.
        const std::string publicKey = publicKeyOfKey(key);
        ByteString cert;
        std::vector<ByteView> others;
        for (const ByteString& candidate : found.certs) {
            if (publicKeyOfCert(candidate) == publicKey) {
                EXPECT_TRUE(cert.empty() || cert == candidate);
                cert = candidate;
            }
        }
        for (const ByteString& candidate : found.certs) {
            if (candidate != cert) others.push_back(candidate);
        }
        ASSERT_FALSE(cert.empty());
        ByteString caPubs;
        if (!others.empty()) {
            for (const ByteView other : others) caPubs += other;
            caPubs = tlv(0x30, {caPubs});
        }
        const bool keyInTheClear = row.mix.find("-keypbe NONE") != std::string::npos;

        for (const Way way : kWays) {
            SCOPED_TRACE(nameOf(way));
            const Imported got = through(way, file);
            ASSERT_EQ(got.status, row.status) << got.error;
            if (got.status != LARK_OK) continue;
            EXPECT_EQ(got.pairs, 1);
            EXPECT_EQ(got.cert, cert);
            EXPECT_EQ(got.caPubs, caPubs);
            if (way != Way::Encrypted) {
                EXPECT_EQ(got.key, key);
                continue;
            }
            expectEncrypted(got.key, key);
            // A key of a keyBag, as LARK_PRIKEY_Encrypt writes one by default: PBES2, PBKDF2 with HMAC-SHA1 and
            // 1,024 iterations, SEED.
            if (keyInTheClear) {
                EXPECT_EQ(derAt(got.key, {0, 0}), derOid("1.2.840.113549.1.5.13"));
                EXPECT_EQ(derChildren(derAt(got.key, {0, 1, 0, 1})).size(), 2u) << "no PRF but the default";
                EXPECT_EQ(derAt(got.key, {0, 1, 0, 1, 1}), derInteger(1024));
                EXPECT_EQ(derAt(got.key, {0, 1, 1, 0}), derOid("1.2.410.200004.1.4"));
            }
            // As the export takes it back.
            Out again;
            EXPECT_EQ(LARK_PFX_Export(handle, LARK_PFX_ENCRYPTED_KEYS, "secret", In(got.cert), In(got.key), again),
                      LARK_OK)
                << handle.error();
        }
    }

    // Each key of a keyBag has a salt of its own.
    const ByteString clear = made(shapes[0], "-legacy -keypbe NONE -certpbe NONE -nomac");
    const ByteString first = through(Way::Encrypted, clear).key;
    const ByteString second = through(Way::Encrypted, clear).key;
    EXPECT_NE(derAt(first, {0, 1, 0, 1, 0}), derAt(second, {0, 1, 0, 1, 0}));
    EXPECT_NE(first, second);
}

// A key that no certificate holds, or that two different ones hold, is refused with its own status, never as a wrong
// password, whatever in the file is encrypted; a wrong password is still one.
TEST_F(PfxOfOpenSsl, AKeyWithoutItsOneCertificateIsRefusedForWhatItIs) {
    const std::pair<const char*, int> shapes[] = {
        {"-nocerts -inkey bob.key -certfile alice.pem", LARK_ERR_KEY_PAIR_MISMATCH},
        {"-nocerts -inkey bob.key -certfile all.pem", LARK_ERR_KEY_PAIR_MISMATCH},
        {"-nocerts -inkey alice.key -certfile chain.pem", LARK_ERR_KEY_PAIR_MISMATCH},
        {"-nocerts -inkey alice.key", LARK_ERR_KEY_PAIR_MISMATCH},
        {"-nocerts -inkey alice.key -certfile two.pem", LARK_ERR_PFX_IMPORT},
    };
    for (const auto& [shape, status] : shapes) {
        for (const std::string& mix : legacyMixes()) {
            SCOPED_TRACE(std::string(shape) + " " + mix);
            const ByteString file = made(shape, mix);
            openssl.put("found.p12", file);
            const bool refusesWrongPassword =
                openssl.tryRun("pkcs12 -info -legacy -in found.p12 -passin pass:wrong -noenc").status != 0;
            for (const Way way : kWays) {
                SCOPED_TRACE(nameOf(way));
                const Imported got = through(way, file);
                EXPECT_EQ(got.status, status) << got.error;
                if (status == LARK_ERR_PFX_IMPORT) {
                    EXPECT_THAT(got.error, HasSubstr("Two certificates hold the key."));
                }
                // Where a MAC or a decryption can tell, as OpenSSL finds, the password is checked first.
                if (refusesWrongPassword) {
                    EXPECT_EQ(through(way, file, "wrong").status, LARK_ERR_PFX_WRONG_PASSWORD);
                }
            }
        }
    }
}

/// A SafeBag of `type` without attributes.
ByteString bagWithoutId(const char* type, ByteView value) {
    return tlv(0x30, {derOid(type), tlv(0xA0, {value})});
}

ByteString certBagWithoutId(ByteView cert) {
    return bagWithoutId("1.2.840.113549.1.12.10.1.3",
                        tlv(0x30, {derOid("1.2.840.113549.1.9.22.1"), tlv(0xA0, {tlv(0x04, {cert})})}));
}

// Several keys without localKeyId, beside one with it: each takes its own certificate, wherever it stands, and the
// others stay CA certificates in their order, in the clear and out of a decryption.
TEST_F(PfxPeer, EachKeyWithoutIdTakesTheCertificateThatHoldsIt) {
    const Identity& bob = TestPki::bob();
    const Identity& ca = TestPki::ca();
    const Identity& aliceKm = TestPki::aliceKm();
    const ByteString bags = tlv(0x30, {
                                          certBagWithoutId(bob.certificate),
                                          bagWithoutId("1.2.840.113549.1.12.10.1.1", alice.key),
                                          certBagWithoutId(ca.certificate),
                                          keyBag(aliceKm.key),
                                          bagWithoutId("1.2.840.113549.1.12.10.1.1", bob.key),
                                          certBagWithoutId(alice.certificate),
                                          certBagWithoutId(TestPki::root().certificate),
                                          certBag(aliceKm.certificate),
                                      });
    for (const ByteString& file : {pfx(dataInfo(bags)), pfx(encryptedInfo(encrypt(bags, 1), derInteger(1)), 0)}) {
        for (const unsigned option : {0u, unsigned{LARK_PFX_ENCRYPTED_KEYS}}) {
            Out certs, keys, caPubs;
            ASSERT_EQ(LARK_PFX_ImportMultiPair2(handle, option, "secret", In(file), certs, keys, caPubs), LARK_OK)
                << handle.error();
            const Identity* holders[] = {&alice, &aliceKm, &bob};
            for (int i = 0; i < 3; ++i) {
                Out cert, key, opened;
                ASSERT_EQ(LARK_UTIL_GetObject(handle, certs, i, cert), LARK_OK);
                ASSERT_EQ(LARK_UTIL_GetObject(handle, keys, i, key), LARK_OK);
                EXPECT_EQ(cert, holders[i]->certificate) << i;
                if (option == 0) {
                    EXPECT_EQ(key, holders[i]->key) << i;
                } else {
                    ASSERT_EQ(LARK_PRIKEY_Decrypt(handle, "secret", key, opened), LARK_OK) << i;
                    EXPECT_EQ(opened, holders[i]->key) << i;
                }
            }
            EXPECT_EQ(caPubs, tlv(0x30, {ca.certificate, TestPki::root().certificate}));
        }
    }
}

// A localKeyId that names no certificate, or no key, ties nothing: the key takes the certificate that holds it, as
// Python's cryptography pairs them, in the clear and out of a decryption, and a key that none holds is still refused.
TEST_F(PfxPeer, ALocalKeyIdThatTiesNothingPairsByTheKey) {
    const ByteString& ca = TestPki::ca().certificate;
    const auto keyWithoutId = [](const Identity& holder) {
        return bagWithoutId("1.2.840.113549.1.12.10.1.1", holder.key);
    };
    struct Row {
        const char* shape;
        ByteString bags;
        int clear;
        int decrypted;
    };
    const Row rows[] = {
        {"a key with an id, certificates without",
         tlv(0x30, {certBagWithoutId(ca), keyBag(alice.key), certBagWithoutId(alice.certificate)}), LARK_OK, LARK_OK},
        {"a key without, a certificate with an id",
         tlv(0x30, {certBag(alice.certificate), keyWithoutId(alice), certBagWithoutId(ca)}), LARK_OK, LARK_OK},
        {"Bob's key with an id, Alice's certificate without",
         tlv(0x30, {keyBag(TestPki::bob().key), certBagWithoutId(alice.certificate)}), LARK_ERR_PFX_IMPORT,
         LARK_ERR_PFX_WRONG_PASSWORD},
        {"Bob's key without, Alice's certificate with an id",
         tlv(0x30, {certBag(alice.certificate), keyWithoutId(TestPki::bob())}), LARK_ERR_KEY_PAIR_MISMATCH,
         LARK_ERR_KEY_PAIR_MISMATCH},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shape);
        // The peer reads the file with its MAC; OpenSSL 3.0 under it refuses one without.
        const std::tuple<ByteString, int, bool> files[] = {
            {pfx(dataInfo(row.bags)), row.clear, true},
            {pfx(encryptedInfo(encrypt(row.bags, 1), derInteger(1)), 0), row.decrypted, false},
        };
        for (const auto& [file, status, withMac] : files) {
            if (status == LARK_OK && withMac) {
                openssl.put("tied.p12", file);
                const std::string peer = runCommand(
                    "/usr/bin/python3 -c 'from cryptography.hazmat.primitives.serialization import pkcs12, Encoding\n"
                    "k, c, cas = pkcs12.load_key_and_certificates(open(\"tied.p12\", \"rb\").read(), b\"secret\")\n"
                    "print(c.public_bytes(Encoding.DER).hex(), len(cas))'",
                    openssl.path());
                EXPECT_EQ(peer, hexOf(alice.certificate) + " 1\n");
            }
            for (const unsigned option : {0u, unsigned{LARK_PFX_ENCRYPTED_KEYS}}) {
                Out certs, keys, caPubs, cert, key, opened;
                ASSERT_EQ(LARK_PFX_ImportMultiPair2(handle, option, "secret", In(file), certs, keys, caPubs), status)
                    << handle.error();
                if (status != LARK_OK) continue;
                ASSERT_EQ(LARK_UTIL_GetObject(handle, certs, 0, cert), LARK_OK);
                ASSERT_EQ(LARK_UTIL_GetObject(handle, keys, 0, key), LARK_OK);
                EXPECT_EQ(cert, alice.certificate);
                EXPECT_EQ(caPubs, tlv(0x30, {ca}));
                if (option == 0) {
                    EXPECT_EQ(key, alice.key);
                } else {
                    ASSERT_EQ(LARK_PRIKEY_Decrypt(handle, "secret", key, opened), LARK_OK);
                    EXPECT_EQ(opened, alice.key);
                }
            }
        }
    }
}

// A key without localKeyId is checked against at most a thousand certificates in one read, since keys times
// certificates would multiply; a copy of its own certificate is taken once, and costs nothing more.
TEST_F(PfxPeer, PairingByKeyIsBudgeted) {
    const ByteString key = bagWithoutId("1.2.840.113549.1.12.10.1.1", alice.key);
    const auto file = [&](int others, int copies) {
        ByteString bags = certBagWithoutId(alice.certificate);
        for (int i = 0; i < copies - 1; ++i) bags += certBagWithoutId(alice.certificate);
        for (int i = 0; i < others; ++i) bags += certBagWithoutId(TestPki::bob().certificate);
        return pfx(dataInfo(tlv(0x30, {key, bags})), 0);
    };
    const std::tuple<int, int, int> cases[] = {{999, 1, LARK_OK}, {999, 50, LARK_OK}, {1000, 1, LARK_ERR_PFX_IMPORT}};
    for (const auto& [others, copies, status] : cases) {
        const Outcome outcome = import(file(others, copies));
        EXPECT_EQ(outcome.status, status) << others << " " << copies << outcome.error;
        if (status != LARK_OK) {
            EXPECT_THAT(outcome.error, HasSubstr("more than 1000 checks of a key against a certificate"));
        }
    }
}

}  // namespace
}  // namespace Halyard::test
