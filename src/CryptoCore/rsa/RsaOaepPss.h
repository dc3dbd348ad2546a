#pragma once

// RSAES-OAEP and RSASSA-PSS (RFC 3447, 7.1 and 8.1). One hash serves the scheme and its mask function MGF1 but where a
// function says otherwise; the label is empty, and a signature made here has a salt as long as the digest. Each gives
// nothing for every kind of failure.

#include "CryptoCore/Engine.h"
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
/// As the signer's parameters say (RFC 4055, 3.1): MGF1 over `parameters.maskHash`, a salt of their length, trailer BC.
bool zephRsaPssVerify(const ZephRsaKey& key, HashType hash, const PssParameters& parameters, ByteView digest,
                      ByteView signature);

}  // namespace Halyard
