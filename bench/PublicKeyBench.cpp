// OpenSSL is measured through its low-level functions, which load a key far faster than its decoders do.
#define OPENSSL_SUPPRESS_DEPRECATED

#include <openssl/dsa.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

#include "Bench.h"
#include "support/PublicKeyEngine.h"
#include "support/peers/Libcrypto.h"

namespace Halyard::bench {
namespace {

using namespace test;

// 64 octets fill one SHA-256 block exactly, so the padding takes a second block and each hash
// costs two compressions.
constexpr u8 kMessage[64] = {};

// Called again inside each timed OpenSSL operation rather than once beforehand: our side is handed
// the message itself, so both sides start from kMessage.
std::array<u8, SHA256_DIGEST_LENGTH> hashMessage() {
    std::array<u8, SHA256_DIGEST_LENGTH> digest;
    SHA256_CTX context;
    SHA256_Init(&context);
    SHA256_Update(&context, kMessage, sizeof kMessage);
    SHA256_Final(digest.data(), &context);
    return digest;
}

/// A new key of ours, with a signature to verify.
class Signer {
public:
    // Signs at once, so that signature() and verify() have a signature to work on before any row
    // has run.
    explicit Signer(AlgorithmId id) : m_id(id), m_keys(engineKeyPair(id)) { sign(); }

    const EngineKeyPair& keys() const { return m_keys; }
    ByteView signature() const { return m_signature.view(); }

    // Replaces the previous signature in m_signature; verify() and signature() see the latest one.
    void sign() { require(ZCRV_SignData(m_keys.privateKey, m_id, m_signature, kMessage) == 0); }
    void verify() const { require(ZCRV_VerifyData(m_keys.publicKey, m_id, signature(), kMessage) == 0); }

private:
    AlgorithmId m_id;
    EngineKeyPair m_keys;
    // An RSA-2048 signature takes 2048 / 8 = 256 octets, which fills this room exactly.
    u8 m_room[256];
    OutputBuffer m_signature{m_room};
};

void addRsaRows(Table& table) {
    Signer ours(AlgorithmId::Rsa2048Sha256);
    const auto loadPrivateKey = [&] { return fromDer<d2i_RSAPrivateKey, RSA_free>(ours.keys().privateKey); };
    // The key is only borrowed. In the first row the temporary that owns it lives until the call
    // returns, so decoding and freeing both fall within the measured work.
    const auto signWith = [](RSA* key) {
        u8 signature[256];
        unsigned length = 0;
        require(RSA_sign(NID_sha256, hashMessage().data(), SHA256_DIGEST_LENGTH, signature, &length, key) == 1);
    };
    // Checks the signature our side made, so this row also fails if libcrypto does not accept it.
    const auto verify = [&] {
        const auto key = fromDer<d2i_RSAPublicKey, RSA_free>(ours.keys().publicKey);
        require(RSA_verify(NID_sha256, hashMessage().data(), SHA256_DIGEST_LENGTH, ours.signature().data(),
                           ours.signature().size(), key.get()) == 1);
    };
    // Decoded once, outside any measurement, for the row that leaves out OpenSSL's loading cost.
    const auto loadedKey = loadPrivateKey();

    table.compare({.work = "RSA-2048 sign, key from DER",
                   .ours = [&] { ours.sign(); },
                   .openssl = [&] { signWith(loadPrivateKey().get()); },
                   .required = 1.0});
    table.compare(
        {.work = "RSA-2048 verify, key from DER", .ours = [&] { ours.verify(); }, .openssl = verify, .required = 1.0});
    // Our side still starts from DER at every call while OpenSSL reuses loadedKey, so the two do
    // unequal work and the ratio differs from the row above.
    table.compare({.work = "RSA-2048 sign, against a loaded key without IFMA",
                   .ours = [&] { ours.sign(); },
                   .openssl = [&] { signWith(loadedKey.get()); },
                   .required = 0.5,
                   .withoutIfma = true});
    // The search for primes takes a random number of tries, so single runs vary widely.
    table.time({.work = "RSA-2048 key generation",
                .ours = [] { require(engineKeyPair(AlgorithmId::Rsa2048).result == 0); },
                .limitSeconds = 0.3,
                .runs = 21});
}

void addKcdsaRows(Table& table) {
    Signer ours(AlgorithmId::Kcdsa2048Sha256);
    const auto dsa = own<DSA_free>(DSA_new());
    // The order matters: the key is drawn from the parameters, and q can be read only once they
    // exist. The check on q holds the comparison to a 256-bit subgroup.
    require(DSA_generate_parameters_ex(dsa.get(), 2048, nullptr, 0, nullptr, nullptr, nullptr) == 1 &&
            DSA_generate_key(dsa.get()) == 1 && BN_num_bits(DSA_get0_q(dsa.get())) == 256);
    const ByteString privateKey = toDer<i2d_DSAPrivateKey>(dsa.get());
    const ByteString publicKey = toDer<i2d_DSAPublicKey>(dsa.get());

    // Two INTEGERs below a 256-bit q take at most 2 + 33 octets each, and the SEQUENCE header 2
    // more: 72 in all, within 80.
    u8 signature[80];
    unsigned length = 0;
    // Writes the signature and length that verify reads; the length varies with the leading zeros
    // of the two INTEGERs.
    const auto sign = [&] {
        const auto key = fromDer<d2i_DSAPrivateKey, DSA_free>(privateKey);
        require(DSA_sign(0, hashMessage().data(), SHA256_DIGEST_LENGTH, signature, &length, key.get()) == 1);
    };
    const auto verify = [&] {
        const auto key = fromDer<d2i_DSAPublicKey, DSA_free>(publicKey);
        require(DSA_verify(0, hashMessage().data(), SHA256_DIGEST_LENGTH, signature, length, key.get()) == 1);
    };
    // Gives verify a signature of its own accord, whether or not the sign row has run.
    sign();

    table.compare({.work = "KCDSA-2048 sign, against DSA-2048/256, key from DER",
                   .ours = [&] { ours.sign(); },
                   .openssl = sign,
                   .required = 0.8});
    table.compare({.work = "KCDSA-2048 verify, against DSA-2048/256, key from DER",
                   .ours = [&] { ours.verify(); },
                   .openssl = verify,
                   .required = 0.8});
    // This is the same call that gives Signer its keys, so the time includes making the key pair.
    table.time({.work = "KCDSA-2048 parameter generation",
                .ours = [] { require(engineKeyPair(AlgorithmId::Kcdsa2048Sha256).result == 0); },
                .limitSeconds = 10});
}

const Suite kSuite("PublicKey", [](Table& table) {
    addRsaRows(table);
    addKcdsaRows(table);
});

}  // namespace
}  // namespace Halyard::bench
