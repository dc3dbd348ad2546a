/*
 * Runs five hash functions behind one interface: it gathers input into blocks, pads the last one
 * and writes out the digest. update passes whole blocks straight to compress and keeps the
 * remainder in m_block; finish pads that remainder, reads the digest through chainingValue and
 * resets the object for another message. The byte count m_length also tells how much of m_block is
 * in use, so the two must change together. zephHas160Expand builds on this to stretch a seed with
 * a counter.
 */
#include "CryptoCore/hash/Hash.h"

#include <algorithm>

#include "CryptoCore/Words.h"
#include "CryptoCore/hash/Compression.h"

namespace Halyard {
namespace {

// MD5 takes the first four of these words.
constexpr Hash::State kSha1Start = {.words = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0}};
constexpr Hash::State kSha256Start = {
    .words = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19}};
constexpr Hash::State kSha512Start = {.longWords = {
                                          0x6a09e667f3bcc908,
                                          0xbb67ae8584caa73b,
                                          0x3c6ef372fe94f82b,
                                          0xa54ff53a5f1d36f1,
                                          0x510e527fade682d1,
                                          0x9b05688c2b3e6c1f,
                                          0x1f83d9abfb41bd6b,
                                          0x5be0cd19137e2179,
                                      }};

// SHA-1, HAS-160 and MD5 share one start. The SHA-512 start fills longWords and the others fill
// words, the same union members that compress and chainingValue use for those types.
const Hash::State& startOf(HashType type) {
    if (type == HashType::Sha512) return kSha512Start;
    return type == HashType::Sha256 ? kSha256Start : kSha1Start;
}

bool isLittleEndian(HashType type) {
    return type == HashType::Md5 || type == HashType::Has160;
}

}  // namespace

std::optional<HashType> hashTypeOf(AlgorithmId id) {
    using enum AlgorithmId;
    switch (id) {
        case Md5:
        case Rsa1024Md5:
        case Rsa2048Md5: return HashType::Md5;
        case Sha1:
        case RsaOaep1024Sha1:
        case RsaOaep2048Sha1:
        case Rsa512Sha1:
        case Rsa1024Sha1:
        case Rsa2048Sha1:
        case RsaPss1024Sha1:
        case RsaPss2048Sha1:
        case Kcdsa1024Sha1:
        case Kcdsa2048Sha1:
        case Kcdsa1024Sha1Variant:
        // The ECDSA identifiers name a curve and no hash, so the curve decides: SHA-1 for the
        // 160-bit and 163-bit fields, SHA-256 for the 224-bit and 233-bit ones.
        case EcdsaSect163k1:
        case EcdsaSecp160r1:
        case EcdsaC2pnb163v1: return HashType::Sha1;
        case Sha256:
        case RsaOaep2048Sha256:
        case Rsa1024Sha256:
        case Rsa2048Sha256:
        case RsaPss1024Sha256:
        case RsaPss2048Sha256:
        case Kcdsa1024Sha256:
        case Kcdsa2048Sha256:
        case EcdsaSect233k1:
        case EcdsaSect233r1:
        case EcdsaSecp224r1: return HashType::Sha256;
        case Sha512:
        case Rsa1024Sha512:
        case Rsa2048Sha512:
        case Kcdsa2048Sha512: return HashType::Sha512;
        case Has160:
        case Kcdsa1024Has160:
        case Kcdsa2048Has160: return HashType::Has160;
        default: return std::nullopt;
    }
}

Hash::Hash(HashType type) : m_type(type), m_state(startOf(type)), m_block{} {}

Hash::~Hash() {
    wipe(m_state);
    wipe(m_block);
}

Hash& Hash::update(ByteView data) {
    const size_t block = blockLength();
    // This must be read before m_length grows. If SHA-256 gets 100 bytes and then 50, the first
    // call leaves 36 waiting; the second adds 28 to fill the block and keeps 22.
    const size_t waiting = m_length % block;
    m_length += data.size();
    if (waiting != 0) {
        const ByteView head = data.first(block - waiting);
        std::copy(head.begin(), head.end(), m_block + waiting);
        // The block is still not full. Going on would copy to the start of m_block, over the bytes
        // that wait there.
        if (waiting + head.size() < block) return *this;
        compress(m_block, 1);
        data = data.from(head.size());
    }
    if (data.size() >= block) compress(data.data(), data.size() / block);
    const ByteView rest = data.last(data.size() % block);
    std::copy(rest.begin(), rest.end(), m_block);
    return *this;
}

Digest Hash::finish() {
    const size_t block = blockLength();
    const size_t lengthField = block / 8;
    size_t used = m_length % block;
    // There is room for this byte, because a full block never waits.
    m_block[used++] = 0x80;
    // The marker and the length must both fit. For 64-byte blocks, a message of 55 bytes ends in
    // one block (56 > 56 is false), while one of 56 bytes needs a second.
    if (used > block - lengthField) {
        std::fill(m_block + used, m_block + block, 0);
        compress(m_block, 1);
        used = 0;
    }
    std::fill(m_block + used, m_block + block, 0);
    const u64 bits = m_length * 8;
    // The length fills the last eight bytes. SHA-512 reserves sixteen, and the upper eight stay
    // zero from the fill above.
    storeLittle(m_block + block - sizeof bits, isLittleEndian(m_type) ? bits : swapBytes(bits));
    compress(m_block, 1);

    Digest digest = chainingValue();
    // The digest has been taken by now, so the state can be reset. m_block needs no clearing,
    // since a length of zero marks it as empty.
    m_state = startOf(m_type);
    m_length = 0;
    return digest;
}

Digest Hash::chainingValue() const {
    // The digest length sets how many state words are written: four for MD5, five for SHA-1. Bytes
    // still waiting in m_block have no part in the result.
    Digest digest(digestLength());
    if (m_type == HashType::Sha512) {
        for (size_t i = 0; i < digest.size() / 8; ++i) storeBig(&digest[8 * i], m_state.longWords[i]);
    } else if (isLittleEndian(m_type)) {
        for (size_t i = 0; i < digest.size() / 4; ++i) storeLittle(&digest[4 * i], m_state.words[i]);
    } else {
        for (size_t i = 0; i < digest.size() / 4; ++i) storeBig(&digest[4 * i], m_state.words[i]);
    }
    return digest;
}

void Hash::compress(const u8* blocks, size_t count) {
    switch (m_type) {
        case HashType::Md5: return md5Compress(m_state.words, blocks, count);
        case HashType::Sha1: return sha1Compress(m_state.words, blocks, count);
        case HashType::Sha256: return sha256Compress(m_state.words, blocks, count);
        case HashType::Sha512: return sha512Compress(m_state.longWords, blocks, count);
        case HashType::Has160: return has160Compress(m_state.words, blocks, count);
    }
}

size_t zephHas160Expand(MutableBytes output, size_t bits, ByteView seed) {
    const size_t length = (bits + 7) / 8;
    Hash seeded(HashType::Has160);
    seeded.update(seed);

    // The first digest is the least significant part of the number.
    u8 counter = 0;
    for (size_t open = length; open > 0; ++counter) {
        // Copying the seeded hash saves hashing the seed again for each counter value.
        const Digest digest = Hash(seeded).update({&counter, 1}).finish();
        // The number is filled from its end. For 200 bits, the first digest goes to bytes 5 to 24,
        // and the last 5 bytes of the second go to bytes 0 to 4.
        const ByteView part = digest.view().last(open);
        open -= part.size();
        std::copy(part.begin(), part.end(), &output[open]);
    }
    // Clears the bits above the requested count: 161 bits take 21 bytes, and 0xFF >> 7 leaves one
    // bit in the first. With no bits there is no first byte to mask.
    if (length > 0) output[0] &= 0xFF >> (8 * length - bits);
    return length;
}

}  // namespace Halyard
