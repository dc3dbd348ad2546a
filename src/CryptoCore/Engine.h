#pragma once

// The one-shot operations of the cryptographic engine. They work on the caller's buffers, log nothing, and leave no
// secret behind. Those that return an int return a staged result (see Result.h). After a failure the output buffers
// mean nothing.

#include "CryptoCore/AlgorithmId.h"
#include "CryptoCore/Buffers.h"
#include "CryptoCore/Result.h"
#include "CryptoCore/hash/Hash.h"

namespace Halyard {

class DigestMemo;

/// The engine's name and version, for the banner of the log.
inline constexpr char kEngineBanner[] = "ZEPHLib V3.2.0.17";

/// A signature or OAEP identifier stands for its hash.
[[nodiscard]] int ZCRV_DigestData(AlgorithmId id, OutputBuffer& digest, ByteView data);

/// ZCRV_STAGED_OPERATION_FAILED when the operating system has no entropy to give.
[[nodiscard]] ResultCode ZCRV_GenerateRandom(AlgorithmId id, MutableBytes output);

[[nodiscard]] int ZCRV_GenerateMAC(ByteView key, AlgorithmId id, OutputBuffer& mac, ByteView data);
/// 3101 for a MAC that is too short, 3116 for any other difference. Compares in constant time.
[[nodiscard]] int ZCRV_VerifyMAC(ByteView key, AlgorithmId id, ByteView mac, ByteView data);

// Symmetric ciphers

/// Enough room for the key state of any cipher.
inline constexpr size_t kMaxKeyStateLength = 1200;

/// Runs the key schedule. A key that is too long is cut, one too short gives ZCRV_INVALID_DATA, and a weak DES key
/// ZCRV_INVALID_KEY.
[[nodiscard]] ResultCode ZCRV_GenerateKey(OutputBuffer& keyState, AlgorithmId id, ByteView key);

/// On success `keyState` and `iv` hold what the next call needs to continue the chain; on failure they are unchanged.
/// The output must not overlap the input, and needs room for the input and one more block.
[[nodiscard]] int ZCRV_EncryptData(MutableBytes keyState, const CipherSpec& cipher, OutputBuffer& output,
                                   ByteView input, MutableBytes iv);
[[nodiscard]] int ZCRV_DecryptData(MutableBytes keyState, const CipherSpec& cipher, OutputBuffer& output,
                                   ByteView input, MutableBytes iv);

// Public-key algorithms. Keys and domain parameters are DER.

/// RSA with the public or the private key, as `mode` says; any other mode gives 1104.
[[nodiscard]] int ZCRV_EncryptData(ByteView key, AlgorithmId id, CipherMode mode, OutputBuffer& output, ByteView input);
[[nodiscard]] int ZCRV_DecryptData(ByteView key, AlgorithmId id, CipherMode mode, OutputBuffer& output, ByteView input);

[[nodiscard]] ResultCode ZCRV_GenerateKeyPair(OutputBuffer& publicKey, OutputBuffer& privateKey, AlgorithmId id,
                                              ByteView parameters);

/// What an RSASSA-PSS signature was made with beside its hash (RFC 4055, 3.1): MGF1 over `maskHash` (SHA-1 or SHA-256)
/// and a salt of `saltLength` octets, with trailer BC.
struct PssParameters {
    HashType maskHash;
    size_t saltLength;
};

[[nodiscard]] int ZCRV_SignData(ByteView privateKey, AlgorithmId id, OutputBuffer& signature, ByteView data);
/// 3116 for a signature that is well formed but wrong.
/// With a `memo` of `data`, an RSA or EC signature takes its digest from it, hashed there once for all the keys the
/// data is checked under (a KCDSA signature hashes the key with the data, so it always hashes the whole).
/// A PSS identifier checks as `pss` says, and without it with the identifier's hash for MGF1 and a salt as long as
/// the digest; `pss` means nothing to the other identifiers. A salt too long for the key (RFC 8017, 9.1.1, step 3)
/// never verifies: a caller that must tell such a signature from a wrong one measures the modulus first.
[[nodiscard]] int ZCRV_VerifyData(ByteView publicKey, AlgorithmId id, ByteView signature, ByteView data,
                                  DigestMemo* memo = nullptr, const PssParameters* pss = nullptr);
/// Whether the y of a KCDSA private key SEQUENCE {p, q, g, x, y} is x's: ZCRV_VERIFY_FAIL when it is not,
/// ZCRV_INVALID_ALGORITHM for any other algorithm.
[[nodiscard]] ResultCode ZCRV_CheckKeyPair(ByteView privateKey, AlgorithmId id);
/// Whether a private key is whole and its parts agree, with no random bytes: an RSAPrivateKey
/// (ZephRsaKey::isConsistent), or a KCDSA x, an INTEGER, under the domain p, q, g, given as big-endian magnitudes: q
/// odd and dividing p - 1, g of order q modulo the odd p, 0 < x < q, and y, an INTEGER where it is not empty, g^(1/x)
/// mod p. ZCRV_INVALID_KEY when they do not agree.
[[nodiscard]] ResultCode ZCRV_CheckRsaPrivateKey(ByteView privateKey);
/// Whether an RSAPublicKey is one that every public operation takes: a modulus of a supported length and an odd public
/// exponent of at least 3 and at most 33 bits, below it. ZCRV_INVALID_KEY otherwise.
[[nodiscard]] ResultCode ZCRV_CheckRsaPublicKey(ByteView publicKey);
/// Whether a public exponent, a big-endian magnitude, is one that ZCRV_CheckRsaPublicKey takes, whatever the modulus.
[[nodiscard]] ResultCode ZCRV_CheckRsaPublicExponent(ByteView exponent);
struct KcdsaDomainBytes {
    ByteView p, q, g;
};
[[nodiscard]] ResultCode ZCRV_CheckKcdsaPrivateKey(const KcdsaDomainBytes& domain, ByteView x, ByteView y);

/// Elliptic-curve key agreement: the x coordinate of the shared point.
[[nodiscard]] ResultCode ZCRV_AgreeKey(ByteView privateKey, AlgorithmId id, OutputBuffer& secret,
                                       ByteView peerPublicKey);

}  // namespace Halyard
