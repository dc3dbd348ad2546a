/*
 * Maps a public-key identifier to its scheme, key size limits and, for elliptic curves, its curve,
 * using one constant table. The engine's operations look up a row first, then let the scheme
 * choose the code path and the size choose length checks and generated key sizes. The hash is not
 * held here, so signature code has to obtain it separately.
 */
#include "CryptoCore/PublicKeyAlgorithm.h"

namespace Halyard {
namespace {

using enum PublicKeyScheme;
using KeySize = PublicKeyAlgorithm::KeySize;

// The values are the modulus bits, then the shortest public and the shortest private key in bytes
// of DER.
constexpr KeySize kRsa512 = {512, 71, 208};
constexpr KeySize kRsa1024 = {1024, 136, 100};
constexpr KeySize kRsa2048 = {2048, 265, 500};
constexpr KeySize kKcdsa1024 = {1024, 412, 434};
constexpr KeySize kKcdsa2048 = {2048, 799, 821};
// The bits stay zero for elliptic curves, whose size follows from the curve. Code that reads
// size.bits must not be reached with these rows.
constexpr KeySize kEc160 = {.minPublicKeyLength = 24, .minPrivateKeyLength = 3};
constexpr KeySize kEc = {.minPublicKeyLength = 25, .minPrivateKeyLength = 3};

// Rows without a curve get a zero-initialised one, which means nothing; check the scheme before
// using it. Each identifier may appear only once, as the search stops at the first match.
constexpr PublicKeyAlgorithm kAlgorithms[] = {
    {AlgorithmId::RsaKeyPair1024, RsaKeyPair, kRsa1024},
    {AlgorithmId::RsaKeyPair2048, RsaKeyPair, kRsa2048},
    {AlgorithmId::Rsa512, RsaPkcs1Encryption, kRsa512},
    {AlgorithmId::Rsa1024, RsaPkcs1Encryption, kRsa1024},
    {AlgorithmId::Rsa2048, RsaPkcs1Encryption, kRsa2048},
    {AlgorithmId::RsaOaep1024Sha1, RsaOaep, kRsa1024},
    {AlgorithmId::RsaOaep2048Sha1, RsaOaep, kRsa2048},
    {AlgorithmId::RsaOaep2048Sha256, RsaOaep, kRsa2048},
    {AlgorithmId::Rsa1024Md5, RsaPkcs1Signature, kRsa1024},
    {AlgorithmId::Rsa2048Md5, RsaPkcs1Signature, kRsa2048},
    {AlgorithmId::Rsa512Sha1, RsaPkcs1Signature, kRsa512},
    {AlgorithmId::Rsa1024Sha1, RsaPkcs1Signature, kRsa1024},
    {AlgorithmId::Rsa2048Sha1, RsaPkcs1Signature, kRsa2048},
    {AlgorithmId::Rsa1024Sha256, RsaPkcs1Signature, kRsa1024},
    {AlgorithmId::Rsa2048Sha256, RsaPkcs1Signature, kRsa2048},
    {AlgorithmId::Rsa1024Sha512, RsaPkcs1Signature, kRsa1024},
    {AlgorithmId::Rsa2048Sha512, RsaPkcs1Signature, kRsa2048},
    {AlgorithmId::RsaPss1024Sha1, RsaPss, kRsa1024},
    {AlgorithmId::RsaPss2048Sha1, RsaPss, kRsa2048},
    {AlgorithmId::RsaPss1024Sha256, RsaPss, kRsa1024},
    {AlgorithmId::RsaPss2048Sha256, RsaPss, kRsa2048},
    {AlgorithmId::KcdsaGivenDomain, KcdsaGivenDomain, kKcdsa2048},
    {AlgorithmId::Kcdsa1024Sha1, Kcdsa, kKcdsa1024},
    {AlgorithmId::Kcdsa2048Sha1, Kcdsa, kKcdsa2048},
    {AlgorithmId::Kcdsa1024Sha256, Kcdsa, kKcdsa1024},
    {AlgorithmId::Kcdsa2048Sha256, Kcdsa, kKcdsa2048},
    {AlgorithmId::Kcdsa2048Sha512, Kcdsa, kKcdsa2048},
    {AlgorithmId::Kcdsa1024Has160, Kcdsa, kKcdsa1024},
    {AlgorithmId::Kcdsa2048Has160, Kcdsa, kKcdsa2048},
    {AlgorithmId::Kcdsa1024Sha1Variant, KcdsaVariant, kKcdsa1024},
    {AlgorithmId::EcdsaSect163k1, Ecdsa, kEc, CurveId::Sect163k1},
    {AlgorithmId::EcdsaSecp160r1, Ecdsa, kEc160, CurveId::Secp160r1},
    {AlgorithmId::EcdsaC2pnb163v1, Ecdsa, kEc, CurveId::C2pnb163v1},
    {AlgorithmId::EcdsaSect233k1, Ecdsa, kEc, CurveId::Sect233k1},
    {AlgorithmId::EcdsaSect233r1, Ecdsa, kEc, CurveId::Sect233r1},
    {AlgorithmId::EcdsaSecp224r1, Ecdsa, kEc, CurveId::Secp224r1},
    {AlgorithmId::EcdhSect163k1, Ecdh, kEc, CurveId::Sect163k1},
    {AlgorithmId::EcdhSecp160r1, Ecdh, kEc160, CurveId::Secp160r1},
    {AlgorithmId::EcdhC2pnb163v1, Ecdh, kEc, CurveId::C2pnb163v1},
};

}  // namespace

// The pointer leads into the constant table, so it stays valid for the whole program and is never
// freed.
const PublicKeyAlgorithm* PublicKeyAlgorithm::find(AlgorithmId id) {
    for (const PublicKeyAlgorithm& algorithm : kAlgorithms) {
        if (algorithm.id == id) return &algorithm;
    }
    return nullptr;
}

}  // namespace Halyard
