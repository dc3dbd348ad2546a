/*
 * Checks the engine's RSA against published vectors and against OpenSSL in both directions.
 * Readers turn the vector files into DER keys, messages and expected outputs; small helpers sign,
 * verify and decrypt with OpenSSL. Operations without randomness are compared octet for octet,
 * while randomized ones are checked by letting the other side verify or decrypt. The last two
 * tests build unusual keys by hand from an OpenSSL key, so every dependent field has to be
 * computed here to match.
 */
#include <gtest/gtest.h>
#include <openssl/rsa.h>

#include <sstream>

#include "support/CpuPaths.h"
#include "support/Der.h"
#include "support/Files.h"
#include "support/PublicKeyEngine.h"
#include "support/peers/BigNumbers.h"
#include "support/peers/Vectors.h"

namespace Halyard::test {
namespace {

using enum AlgorithmId;
using enum CipherMode;

// The keys are in PKCS#1 form. output is the signature or the ciphertext, depending on the vectors
// that were read.
struct Example {
    ByteString publicKey, privateKey, message, output;
};

/// The PKCS#1 examples: each value follows a line "# Name:", and a key serves all the examples after it.
std::vector<Example> readExamples(const std::string& name) {
    std::istringstream lines{std::string(readFile(vectorsPath("asymmetric/RSA/" + name)).text())};
    std::vector<std::pair<std::string, ByteString>> values;
    bool inValue = false;
    for (std::string line; std::getline(lines, line);) {
        // Also empties a line of nothing but blanks: the search then returns npos, and npos + 1 is
        // 0.
        line.erase(line.find_last_not_of(" \r") + 1);
        if (line.starts_with('#') || line.empty()) {
            // A label opens a value, while any other comment or an empty line closes it. For "#
            // Modulus:", 10 characters long, substr(2, 7) leaves "Modulus".
            inValue = line.ends_with(':');
            if (inValue) values.emplace_back(line.substr(2, line.size() - 3), ByteString());
        } else if (inValue) {
            // A value may run over several lines, which are joined in order.
            values.back().second += hex(line);
        }
    }

    std::vector<Example> examples;
    // Lives across examples and is overwritten label by label, so examples without key fields of
    // their own use the last key read.
    std::map<std::string, ZephBigNum> key;
    ByteString message;
    for (const auto& [label, value] : values) {
        key[label] = bigNum(value);
        if (label.starts_with("Message")) message = value;
        // The signature or ciphertext is the last value of an example, so by then its key and
        // message are complete.
        if (label != "Signature" && label != "Encryption") continue;
        examples.push_back(
            {derBigNums({key["Modulus"], key["Public exponent"]}),
             derBigNums({0, key["Modulus"], key["Public exponent"], key["Exponent"], key["Prime 1"], key["Prime 2"],
                         key["Prime exponent 1"], key["Prime exponent 2"], key["Coefficient"]}),
             message, value});
    }
    // Guards against a parser that finds few or no examples, since the loops over them would then
    // pass without testing much.
    EXPECT_GE(examples.size(), 60U);
    return examples;
}

// The keys of the examples have 1,024 to 1,031, 1,536 and 2,048 bits.
TEST(RsaPeer, Pkcs1Examples) {
    const auto signatures = readExamples("pkcs1v15sign-vectors.txt");
    onEveryCpuPath([&] {
        for (const Example& example : signatures) {
            // This padding has no randomness, so the signature must match exactly. The algorithm's
            // name says 1024, yet it is used with all the key sizes of the examples.
            ASSERT_EQ(engineSign(example.privateKey, Rsa1024Sha1, example.message).bytes, example.output);
        }
    });
    for (const Example& example : readExamples("pkcs-1v2-1d2-vec/pss-vect.txt")) {
        // PSS draws a salt, so a new signature would differ from the printed one and only
        // verification can be compared.
        ASSERT_EQ(ZCRV_VerifyData(example.publicKey, RsaPss1024Sha1, example.output, example.message), 0);
    }
    for (const auto& [file, id] : {std::pair("pkcs1v15crypt-vectors.txt", Rsa1024),
                                   std::pair("pkcs-1v2-1d2-vec/oaep-vect.txt", RsaOaep1024Sha1)}) {
        for (const Example& example : readExamples(file)) {
            ASSERT_EQ(engineDecrypt(example.privateKey, id, PrivateKey, example.output).bytes, example.message);
        }
    }
}

/// Calls `check` for the vectors whose hash and key size the engine has. A paragraph without a message sets key fields.
void forEachNistVector(const std::string& name,
                       const std::function<void(const TestVector&, AlgorithmId, std::map<char, ZephBigNum>&)>& check) {
    const std::map<std::string, AlgorithmId> ids = {
        {"SHA1", Rsa1024Sha1}, {"SHA256", Rsa1024Sha256}, {"SHA512", Rsa1024Sha512}};
    // n, e and d may stand in paragraphs of their own, ahead of the messages they apply to, and so
    // are kept from one vector to the next under their single letters.
    std::map<char, ZephBigNum> key;
    size_t checked = 0;
    for (const TestVector& vector : readVectors("asymmetric/RSA/FIPS_186-2/" + name)) {
        for (const char* field : {"n", "e", "d"}) {
            if (vector.has(field)) key[*field] = bigNum(vector.bytes(field));
        }
        // This comes after the key fields are taken over, because a paragraph that is skipped here
        // may be the one that sets them.
        if (!vector.has("Msg") || !ids.contains(vector.text("SHAAlg")) || key['n'].bitLength() > 3072) continue;
        SCOPED_TRACE(vector.origin);
        check(vector, ids.at(vector.text("SHAAlg")), key);
        ++checked;
    }
    // If the filter let nothing through, check would never run and the test would pass for no
    // reason.
    EXPECT_GT(checked, 0U);
}

TEST(RsaPeer, NistSignaturesFromKeysWithoutPrimes) {
    forEachNistVector("SigGen15_186-2.txt", [](const TestVector& vector, AlgorithmId id, auto& key) {
        // The zeros stand in the places of both primes, their exponents and the coefficient, so
        // the engine has only d to sign with.
        const ByteString privateKey = derBigNums({0, key['n'], key['e'], key['d'], 0, 0, 0, 0, 0});
        EXPECT_EQ(engineSign(privateKey, id, vector.bytes("Msg")).bytes, vector.bytes("S"));
    });
}

TEST(RsaPeer, NistVerdicts) {
    forEachNistVector("SigVer15_186-3.rsp", [](const TestVector& vector, AlgorithmId id, auto& key) {
        EXPECT_EQ(ZCRV_VerifyData(derBigNums({key['n'], key['e']}), id, vector.bytes("S"), vector.bytes("Msg")),
                  vector.text("Result").starts_with('P') ? 0 : 3116);
    });
}

bool openSslVerifies(EVP_PKEY* key, const char* hash, bool pss, ByteView signature, ByteView message) {
    const auto context = own<EVP_MD_CTX_free>(EVP_MD_CTX_new());
    // Set by the call below to settings that belong to context, so it is not freed here.
    EVP_PKEY_CTX* settings = nullptr;
    requireLibcrypto(EVP_DigestVerifyInit_ex(context.get(), &settings, hash, nullptr, nullptr, key, nullptr) == 1);
    // The salt length is fixed to that of the digest, so a PSS signature with any other salt does
    // not verify.
    requireLibcrypto(!pss || (EVP_PKEY_CTX_set_rsa_padding(settings, RSA_PKCS1_PSS_PADDING) == 1 &&
                              EVP_PKEY_CTX_set_rsa_pss_saltlen(settings, RSA_PSS_SALTLEN_DIGEST) == 1));
    // Errors in the setup end in requireLibcrypto, which leaves false to mean that the signature
    // itself was not accepted.
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

ByteString openSslDecrypts(EVP_PKEY* key, const char* oaepHash, ByteView ciphertext) {
    const auto context = own<EVP_PKEY_CTX_free>(EVP_PKEY_CTX_new(key, nullptr));
    requireLibcrypto(EVP_PKEY_decrypt_init(context.get()) == 1);
    // Without an OAEP hash the context keeps its default, PKCS#1 v1.5 padding.
    requireLibcrypto(!oaepHash || (EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) == 1 &&
                                   EVP_PKEY_CTX_set_rsa_oaep_md_name(context.get(), oaepHash, nullptr) == 1));
    // Enough for keys of up to 4,096 bits. size holds the room on the way in and the length of the
    // message on the way out.
    u8 message[512];
    size_t size = sizeof message;
    requireLibcrypto(EVP_PKEY_decrypt(context.get(), message, &size, ciphertext.data(), ciphertext.size()) == 1);
    return ByteString({message, size});
}

TEST(RsaPeer, OpenSslAcceptsOurKeysAndSignatures) {
    const struct {
        AlgorithmId id;
        int bits;
        const char* hash;
        bool pss;
    } cases[] = {{Rsa512Sha1, 512, "SHA1"},
                 {Rsa1024Md5, 1024, "MD5"},
                 {Rsa2048Sha256, 2048, "SHA256"},
                 {Rsa1024Sha512, 1024, "SHA512"},
                 {RsaPss1024Sha1, 1024, "SHA1", true},
                 {RsaPss2048Sha256, 2048, "SHA256", true}};
    for (const auto& [id, bits, hash, pss] : cases) {
        SCOPED_TRACE(static_cast<int>(id));
        const EngineKeyPair keys = engineKeyPair(id);
        const auto key = libcryptoPrivateKey(keys.privateKey);
        EXPECT_EQ(EVP_PKEY_check(own<EVP_PKEY_CTX_free>(EVP_PKEY_CTX_new(key.get(), nullptr)).get()), 1);
        EXPECT_EQ(EVP_PKEY_get_bits(key.get()), bits);
        // The larger prime has to come first, as field 4, with the smaller one as field 5.
        EXPECT_GT(bigNumAt(keys.privateKey, 4), bigNumAt(keys.privateKey, 5));
        // Encoding the parsed key again must give the same octets, which shows that the engine
        // wrote the numbers in the form and order that OpenSSL writes.
        EXPECT_EQ(toDer<i2d_PrivateKey>(key.get()), keys.privateKey);
        EXPECT_EQ(toDer<i2d_PublicKey>(key.get()), keys.publicKey);
        EXPECT_TRUE(openSslVerifies(key.get(), hash, pss, engineSign(keys.privateKey, id, "m").bytes, "m"));
    }
}

TEST(RsaPeer, OpenSslDecryptsOurCiphertexts) {
    const EngineKeyPair keys = engineKeyPair(RsaKeyPair2048);
    const auto key = libcryptoPrivateKey(keys.privateKey);
    const std::pair<AlgorithmId, const char*> cases[] = {
        {Rsa2048, nullptr}, {RsaOaep2048Sha1, "SHA1"}, {RsaOaep2048Sha256, "SHA256"}};
    for (const auto& [id, hash] : cases) {
        // With 256 octets and a message of one, 252 padding octets are random and must not be
        // zero. All 252 first draws avoid zero with a chance of (255/256)^252, about 37 percent,
        // so ten rounds practically always need a second draw.
        for (int i = 0; i < 10; ++i) {  // often enough for a zero to be drawn for the padding
            EXPECT_EQ(openSslDecrypts(key.get(), hash, engineEncrypt(keys.publicKey, id, PublicKey, "m").bytes).text(),
                      "m");
        }
    }
}

TEST(RsaPeer, SignsWithUpToFourPrimes) {
    const auto context = own<EVP_PKEY_CTX_free>(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* generated = nullptr;
    // With 1,025 bits the PSS encoding has ceil(1024 / 8) = 128 octets but the signature 129, so
    // the encoded message is one octet shorter than the modulus.
    requireLibcrypto(
        EVP_PKEY_keygen_init(context.get()) == 1 && EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), 1025) == 1 &&
        EVP_PKEY_CTX_set_rsa_keygen_primes(context.get(), 3) == 1 && EVP_PKEY_keygen(context.get(), &generated) == 1);
    const auto key = own<EVP_PKEY_free>(generated);
    ByteString der = toDer<i2d_PrivateKey>(key.get());
    EXPECT_TRUE(openSslVerifies(key.get(), "SHA1", true, engineSign(der, RsaPss1024Sha1, "m").bytes, "m"));

    // OpenSSL allows no more primes at this size, so the others are put in by hand.
    for (const auto& [prime, result] :
         {std::pair(ZephBigNum((Limb{1} << 61) - 1), 0), std::pair(ZephBigNum(1000003), 1107)}) {
        // Read before der is replaced: the coefficient of an added prime is the inverse of the
        // product of all the primes before it, which is the old modulus.
        const ZephBigNum n = bigNumAt(der, 1);
        // The entry for a further prime holds the prime, the inverse of e modulo prime - 1, and
        // the coefficient.
        const ByteString info = derBigNums(
            {prime, bnResult(BN_mod_inverse, bigNumAt(der, 2), prime - 1), bnResult(BN_mod_inverse, n, prime)});
        // Field 1 is the modulus and field 9 the list of further primes, to which the new entry is
        // appended. Field 3, d, stays as it was for the smaller modulus, so the signature has to
        // come from the exponents of the single primes.
        der = derReplace(derReplace(der, {1}, derBigNum(n * prime)), {9},
                         tlv(0x30, {derContents(derAt(der, {9})), info}));
        const EngineOutput signature = engineSign(der, Rsa1024Sha1, "m");
        EXPECT_EQ(signature.result, result);
        if (result != 0) continue;
        EXPECT_TRUE(openSslVerifies(libcryptoPrivateKey(der).get(), "SHA1", false, signature.bytes, "m"));
    }
}

ByteString openSslSigns(EVP_PKEY* key, ByteView message) {
    const auto context = own<EVP_MD_CTX_free>(EVP_MD_CTX_new());
    requireLibcrypto(EVP_DigestSignInit_ex(context.get(), nullptr, "SHA256", nullptr, nullptr, key, nullptr) == 1);
    u8 signature[512];
    size_t size = sizeof signature;
    requireLibcrypto(EVP_DigestSign(context.get(), signature, &size, message.data(), message.size()) == 1);
    return ByteString({signature, size});
}

// A public exponent has at most 33 bits, as other verifiers require: with a longer one anyone can make a key under
// which a given signature verifies, and each public operation costs as much as a private one. Every use of a key
// refuses it: verification, encryption, a private key's import for signing, and the check of a pair. OpenSSL, which
// takes all of these at 2,048 bits, signs and decrypts with the same keys.
TEST(RsaPeer, TakesPublicExponentsOfAtMost33Bits) {
    const ZephBigNum e2047 =
        bnResult([](BIGNUM* prime) { return BN_generate_prime_ex(prime, 2047, 0, nullptr, nullptr, nullptr); });
    // 2^33 - 1 is the largest number of 33 bits and 2^33 + 1 the smallest odd one of 34, so the
    // two enclose the limit.
    const struct {
        const char* what;
        ZephBigNum e;
        bool isTaken;
    } cases[] = {
        {"3", 3, true},
        {"65537", 65537, true},
        {"2^32 + 1", (ZephBigNum(1) << 32) + 1, true},
        {"2^33 - 1", (ZephBigNum(1) << 33) - 1, true},
        {"2^33 + 1", (ZephBigNum(1) << 33) + 1, false},
        {"a prime of 2,047 bits", e2047, false},
    };
    // Primes for which every exponent above is invertible: OpenSSL makes them for the product of their factors.
    ZephBigNum factors = e2047;
    // 7 * 23 * 89 * 599479 is 2^33 - 1, 641 * 6700417 is 2^32 + 1, and 3 * 3 * 67 * 683 * 20857 is
    // 2^33 + 1. Listing 3 once is enough, because having no common factor with p - 1 depends only
    // on which primes occur. A new exponent in the table needs its prime factors here, or its
    // inverse may not exist.
    for (const Limb factor : {Limb{3}, Limb{7}, Limb{23}, Limb{89}, Limb{599479}, Limb{67}, Limb{683}, Limb{20857},
                              Limb{641}, Limb{6700417}, Limb{65537}}) {
        factors = factors * ZephBigNum(factor);
    }
    const auto context = own<EVP_PKEY_CTX_free>(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* generated = nullptr;
    const Bn exponent(factors);
    requireLibcrypto(EVP_PKEY_keygen_init(context.get()) == 1 &&
                     EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), 2048) == 1 &&
                     EVP_PKEY_CTX_set1_rsa_keygen_pubexp(context.get(), exponent) == 1 &&
                     EVP_PKEY_keygen(context.get(), &generated) == 1);
    const ByteString base = toDer<i2d_PrivateKey>(own<EVP_PKEY_free>(generated).get());
    const ZephBigNum n = bigNumAt(base, 1);
    const ZephBigNum p = bigNumAt(base, 4);
    const ZephBigNum q = bigNumAt(base, 5);

    for (const auto& [what, e, isTaken] : cases) {
        SCOPED_TRACE(what);
        // The primes are the same in all cases. Only e and what follows from it change, so a
        // different result can only come from the exponent.
        const ZephBigNum d = bnResult(BN_mod_inverse, e, (p - 1) * (q - 1));
        const ByteString privateKey =
            derBigNums({0, n, e, d, p, q, d % (p - 1), d % (q - 1), bnResult(BN_mod_inverse, q, p)});
        const ByteString publicKey = derBigNums({n, e});
        const auto key = libcryptoPrivateKey(privateKey);

        // OpenSSL's signature is valid under each of these keys, so a refusal is about the key and
        // gives 1107, not the 3116 of a wrong signature.
        EXPECT_EQ(ZCRV_VerifyData(publicKey, Rsa2048Sha256, openSslSigns(key.get(), "m"), "m"), isTaken ? 0 : 1107);
        const EngineOutput ciphertext = engineEncrypt(publicKey, Rsa2048, PublicKey, "m");
        // Encryption reports the same refusal with a code of its own, 2107.
        EXPECT_EQ(ciphertext.result, isTaken ? 0 : 2107);
        if (isTaken) {
            EXPECT_EQ(openSslDecrypts(key.get(), nullptr, ciphertext.bytes).text(), "m");
        }
        const EngineOutput signature = engineSign(privateKey, Rsa2048Sha256, "m");
        EXPECT_EQ(signature.result, isTaken ? 0 : 1107);
        if (isTaken) {
            EXPECT_TRUE(openSslVerifies(key.get(), "SHA256", false, signature.bytes, "m"));
        }
        EXPECT_EQ(ZCRV_CheckRsaPrivateKey(privateKey), isTaken ? ZCRV_OK : ZCRV_INVALID_KEY);
    }
}

}  // namespace
}  // namespace Halyard::test
