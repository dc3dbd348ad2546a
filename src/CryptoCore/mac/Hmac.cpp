/*
 * Hashes the two padded keys once, in the constructor, and finishes each MAC from copies of those
 * states, so one object can serve many messages.
 */
#include "CryptoCore/mac/Hmac.h"

#include <algorithm>

namespace Halyard {
namespace {

constexpr u8 kInnerPad = 0x36;
constexpr u8 kOuterPad = 0x5C;

// The key must not be longer than a block; positions behind it keep the bare pad, as if zeros
// filled it up.
void absorbPadded(Hash& hash, ByteView key, u8 pad) {
    u8 block[Hash::kMaxBlockLength];
    std::fill_n(block, hash.blockLength(), pad);
    for (size_t i = 0; i < key.size(); ++i) block[i] ^= key[i];
    hash.update({block, hash.blockLength()});
    wipe(block);
}

}  // namespace

std::optional<HashType> hmacHashOf(AlgorithmId id) {
    switch (id) {
        case AlgorithmId::HmacMd5: return HashType::Md5;
        case AlgorithmId::HmacSha1: return HashType::Sha1;
        case AlgorithmId::HmacSha256: return HashType::Sha256;
        default: return std::nullopt;
    }
}

Hmac::Hmac(HashType type, ByteView key) : m_inner(type), m_outer(type) {
    Digest shortened;
    // For SHA-256, 64 key bytes are used as they are, but 65 become a 32-byte digest, which
    // `shortened` keeps alive while `key` views it.
    if (key.size() > Hash::blockLength(type)) {
        shortened = Hash::digest(type, key);
        key = shortened;
    }
    absorbPadded(m_inner, key, kInnerPad);
    absorbPadded(m_outer, key, kOuterPad);
}

Digest Hmac::compute(ByteView data, ByteView more) const {
    const Digest inner = Hash(m_inner).update(data).update(more).finish();
    return Hash(m_outer).update(inner).finish();
}

}  // namespace Halyard
