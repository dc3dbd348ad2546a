// The LARK_CRYPT_* functions as a caller meets them: the key comes with each call, and each result in a new buffer.
// They may lose a fifth of the ratios that the engine has to reach.

// OpenSSL's low-level functions load a key far faster than its decoders do.
#define OPENSSL_SUPPRESS_DEPRECATED

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

#include "Bench.h"
#include "support/Api.h"
#include "support/Der.h"
#include "support/TestPki.h"
#include "support/peers/Libcrypto.h"

namespace Halyard::bench {
namespace {

using namespace test;

// The name serves twice, as the algorithm that OpenSSL fetches and as the label in the table, so
// it has to be one that OpenSSL knows.
struct Row {
    const char* name;
    unsigned code;
    double ratio;
};

constexpr Row kCiphers[] = {
    {"SEED-CBC", LARK_CIPHER_SEED, 0.8},
    {"ARIA-128-CBC", LARK_CIPHER_ARIA128, 0.8},
    {"AES-128-CBC", LARK_CIPHER_AES128, 0.6},
};

// With the fifth taken off, 0.85 becomes 0.68 and 0.9 becomes 0.72.
constexpr Row kHashes[] = {
    {"SHA-1", LARK_HASH_SHA1, 0.68},
    {"SHA-256", LARK_HASH_SHA256, 0.68},
    {"SHA-512", LARK_HASH_SHA512, 0.72},
};

void compareCipher(Table& table, const Handle& handle, const Row& row, ByteView data) {
    const ByteString key = noise(16);
    // The 16 octets serve as both key and IV, which fits all three ciphers: each has a 128-bit key
    // and a 128-bit block.
    require(LARK_CRYPT_SetKeyAndIV(handle, row.code, In(key), In(key)) == LARK_OK);
    // Fetched once, outside the measured work, so that OpenSSL's time holds no algorithm lookup.
    const auto cipher = own<EVP_CIPHER_free>(EVP_CIPHER_fetch(nullptr, row.name, nullptr));
    const auto context = own<EVP_CIPHER_CTX_free>(EVP_CIPHER_CTX_new());
    // EVP_EncryptUpdate may write up to a block more than it is given, hence the extra room.
    ByteString room = ByteString::zeros(data.size() + EVP_MAX_BLOCK_LENGTH);
    const auto openssl = [&] {
        int length = 0;
        // Loading the key and IV on each call also restarts the CBC chain, so every turn does the
        // same work.
        require(EVP_EncryptInit_ex(context.get(), cipher.get(), nullptr, key.data(), key.data()));
        require(EVP_EncryptUpdate(context.get(), room.data(), &length, data.data(), static_cast<int>(data.size())));
    };
    table.compare({.work = std::string("LARK_CRYPT_Encrypt, ") + row.name + ", 1 MiB",
                   .ours = [&] { require(LARK_CRYPT_Encrypt(handle, In(data), Out()) == LARK_OK); },
                   .openssl = openssl,
                   .bytes = data.size(),
                   .required = row.ratio});
}

void compareHash(Table& table, const Handle& handle, const Row& row, ByteView data) {
    const auto hash = own<EVP_MD_free>(EVP_MD_fetch(nullptr, row.name, nullptr));
    u8 digest[EVP_MAX_MD_SIZE];
    table.compare(
        {.work = std::string("LARK_CRYPT_Hash, ") + row.name + ", 1 MiB",
         .ours = [&] { require(LARK_CRYPT_Hash(handle, row.code, In(data), Out()) == LARK_OK); },
         .openssl = [&] { require(EVP_Digest(data.data(), data.size(), digest, nullptr, hash.get(), nullptr)); },
         .bytes = data.size(),
         .required = row.ratio});
}

void compareSignatures(Table& table, const Handle& handle, ByteView message) {
    const Identity& signer = TestPki::bob();
    const ByteString publicKeyInfo = signer.publicKey();
    // The third element of a PKCS #8 key is an OCTET STRING that wraps the RSAPrivateKey, which
    // d2i_RSAPrivateKey takes bare.
    const ByteString rsaPrivateKey = derContents(derAt(signer.key, {2}));
    // The contents of a BIT STRING begin with the count of unused bits; from(1) skips that octet
    // to reach the RSAPublicKey.
    const ByteString rsaPublicKey(derContents(derAt(publicKeyInfo, {1})).view().from(1));
    u8 digest[SHA256_DIGEST_LENGTH];
    // An RSA-2048 signature has 2048 / 8 = 256 octets. Both verifying lambdas read the one that
    // sign leaves here.
    u8 signature[256];
    const auto sign = [&] {
        unsigned length = 0;
        require(RSA_sign(NID_sha256, SHA256(message.data(), message.size(), digest), sizeof digest, signature, &length,
                         fromDer<d2i_RSAPrivateKey, RSA_free>(rsaPrivateKey).get()) == 1);
    };
    const auto verify = [&] {
        require(RSA_verify(NID_sha256, SHA256(message.data(), message.size(), digest), sizeof digest, signature,
                           sizeof signature, fromDer<d2i_RSAPublicKey, RSA_free>(rsaPublicKey).get()) == 1);
    };
    const auto ourSign = [&] {
        require(LARK_CRYPT_Sign(handle, nullptr, In(signer.key), LARK_HASH_SHA256, In(message), Out()) == LARK_OK);
    };
    const auto ourVerify = [&] {
        require(LARK_CRYPT_Verify(handle, In(publicKeyInfo), LARK_HASH_SHA256, In(message), In(signature)) == LARK_OK);
    };
    // Fills signature before any row is added: a filter may skip the signing row, and the
    // verifying row would then have nothing to verify.
    sign();
    table.compare({.work = "LARK_CRYPT_Sign, RSA-2048", .ours = ourSign, .openssl = sign, .required = 0.8});
    table.compare({.work = "LARK_CRYPT_Verify, RSA-2048", .ours = ourVerify, .openssl = verify, .required = 0.8});
}

const Suite kSuite("Crypt", [](Table& table) {
    // OpenSSL 3 keeps SEED in its legacy provider, which has to be loaded before compareCipher
    // fetches it.
    loadLegacyProvider();
    const Handle handle;
    const ByteString data = noise(kMiB);
    for (const Row& row : kCiphers) compareCipher(table, handle, row, data);
    for (const Row& row : kHashes) compareHash(table, handle, row, data);
    // With only 64 octets to hash, the RSA operation dominates the time.
    compareSignatures(table, handle, data.view().first(64));
});

}  // namespace
}  // namespace Halyard::bench
