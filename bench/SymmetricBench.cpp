// Hashes and ciphers over 1 MiB. Both sides set up their key at every call and write into a buffer that is ready.

#include <openssl/evp.h>

#include "Bench.h"
#include "CryptoCore/Engine.h"
#include "support/peers/Libcrypto.h"

namespace Halyard::bench {
namespace {

using test::own;

struct CipherRow {
    const char* name;
    AlgorithmId id;
    double encryptRatio;
    double decryptRatio;
};

constexpr CipherRow kCiphers[] = {
    {"SEED-CBC", AlgorithmId::Seed, 1.0, 1.5},
    {"ARIA-128-CBC", AlgorithmId::Aria128, 1.0, 1.5},
    {"DES-EDE3-CBC", AlgorithmId::TripleDes, 0.85, 0.85},
    {"AES-128-CBC", AlgorithmId::Aes128, 0.85, 0.85},
    {"AES-256-CBC", AlgorithmId::Aes256, 0.85, 0.85},
};

struct HashRow {
    const char* name;
    AlgorithmId id;
    double ratio;
};

constexpr HashRow kHashes[] = {
    {"MD5", AlgorithmId::Md5, 0.85},
    {"SHA-1", AlgorithmId::Sha1, 0.85},
    {"SHA-256", AlgorithmId::Sha256, 0.85},
    {"SHA-512", AlgorithmId::Sha512, 0.9},
};

void compareCipher(Table& table, const CipherRow& row, bool encrypt, ByteView data) {
    const ByteString key = test::noise(32);
    ByteString room = ByteString::zeros(data.size() + 16);
    u8 iv[16] = {};

    const auto ours = [&] {
        u8 stateRoom[kMaxKeyStateLength];
        OutputBuffer state(stateRoom), output({room.data(), room.size()});
        const CipherSpec spec = {row.id, CipherMode::Cbc};
        require(ZCRV_GenerateKey(state, row.id, key) == ZCRV_OK);
        require((encrypt ? ZCRV_EncryptData(state.room, spec, output, data, iv)
                         : ZCRV_DecryptData(state.room, spec, output, data, iv)) == 0);
    };
    const auto cipher = own<EVP_CIPHER_free>(EVP_CIPHER_fetch(nullptr, row.name, nullptr));
    const auto context = own<EVP_CIPHER_CTX_free>(EVP_CIPHER_CTX_new());
    const auto openssl = [&] {
        int length = 0;
        require(EVP_CipherInit_ex(context.get(), cipher.get(), nullptr, key.data(), iv, encrypt));
        require(EVP_CipherUpdate(context.get(), room.data(), &length, data.data(), static_cast<int>(data.size())));
    };
    table.compare({.work = row.name + std::string(encrypt ? " encrypt" : " decrypt") + ", 1 MiB",
                   .ours = ours,
                   .openssl = openssl,
                   .bytes = data.size(),
                   .required = encrypt ? row.encryptRatio : row.decryptRatio});
}

void compareHash(Table& table, const HashRow& row, ByteView data) {
    const auto hash = own<EVP_MD_free>(EVP_MD_fetch(nullptr, row.name, nullptr));
    u8 room[EVP_MAX_MD_SIZE];
    OutputBuffer digest(room);
    table.compare(
        {.work = row.name + std::string(", 1 MiB"),
         .ours = [&] { require(ZCRV_DigestData(row.id, digest, data) == 0); },
         .openssl = [&] { require(EVP_Digest(data.data(), data.size(), room, nullptr, hash.get(), nullptr)); },
         .bytes = data.size(),
         .required = row.ratio});
}

const Suite kSuite("Symmetric", [](Table& table) {
    test::loadLegacyProvider();
    const ByteString data = test::noise(kMiB);
    for (const CipherRow& row : kCiphers) {
        for (const bool encrypt : {true, false}) compareCipher(table, row, encrypt, data);
    }
    for (const HashRow& row : kHashes) compareHash(table, row, data);
});

}  // namespace
}  // namespace Halyard::bench
