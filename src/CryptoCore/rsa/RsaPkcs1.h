#pragma once

// The PKCS#1 v1.5 schemes (RFC 3447, 7.2 and 8.2). Each gives nothing for every kind of failure.

#include "CryptoCore/hash/Hash.h"
#include "CryptoCore/rsa/ZephRsaKey.h"

namespace Halyard {

/// Block type 2. The message has at most k - 11 bytes.
std::optional<NumberBytes> zephRsaPkcs1Encrypt(const ZephRsaKey& key, ByteView message);
/// Takes the same time for every fault of the padding.
std::optional<NumberBytes> zephRsaPkcs1Decrypt(const ZephRsaKey& key, ByteView ciphertext);
/// Its second step alone, for a block that the private-key operation gave elsewhere (a token's raw RSA): the message
/// of an encryption block as long as the modulus, in the same time for every fault (RFC 8017, 7.2.2, step 3).
std::optional<NumberBytes> zephRsaPkcs1Unpad(ByteView block);

/// Block type 1: a signature from which the message can be recovered.
std::optional<NumberBytes> zephRsaPkcs1PrivateEncrypt(const ZephRsaKey& key, ByteView message);
std::optional<NumberBytes> zephRsaPkcs1PublicDecrypt(const ZephRsaKey& key, ByteView signature);

/// Signs the DigestInfo of a digest made with MD5, SHA-1, SHA-256 or SHA-512.
std::optional<NumberBytes> zephRsaSign(const ZephRsaKey& key, HashType hash, ByteView digest);
/// Also accepts a signature over the bare digest.
bool zephRsaVerify(const ZephRsaKey& key, HashType hash, ByteView digest, ByteView signature);

}  // namespace Halyard
