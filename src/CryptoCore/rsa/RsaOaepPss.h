#pragma once

// RSAES-OAEP and RSASSA-PSS (RFC 3447, 7.1 and 8.1). One hash serves the scheme and its mask function MGF1; the label
// is empty, and the salt as long as the digest. Each gives nothing for every kind of failure.

#include "CryptoCore/hash/Hash.h"
#include "CryptoCore/rsa/ZephRsaKey.h"

namespace Halyard {

/// The message has at most k - 2 * hLen - 2 bytes.
std::optional<NumberBytes> zephRsaOaepEncrypt(const ZephRsaKey& key, HashType hash, ByteView message);
/// Takes the same time for every fault of the padding.
std::optional<NumberBytes> zephRsaOaepDecrypt(const ZephRsaKey& key, HashType hash, ByteView ciphertext);
/// Its decoding alone, for a block as long as the modulus that the private-key operation gave elsewhere (a token's raw
/// RSA), in the same time for every fault (RFC 8017, 7.1.2, step 3). Here MGF1 may hash with another function.
std::optional<NumberBytes> zephRsaOaepDecode(HashType hash, HashType maskHash, ByteView block);

std::optional<NumberBytes> zephRsaPssSign(const ZephRsaKey& key, HashType hash, ByteView digest);
bool zephRsaPssVerify(const ZephRsaKey& key, HashType hash, ByteView digest, ByteView signature);

}  // namespace Halyard
