/*
 * Builds and opens the padded blocks of RSA-OAEP and RSA-PSS, leaving the modular arithmetic to
 * the key. Both schemes lay views over one block and XOR parts of it in place with a mask hashed
 * from another part, so the order of masking matters and repeating a step undoes it. OAEP decoding
 * gathers its padding checks in masks and branches on them once. PSS verification recovers the
 * salt and rebuilds the block with the signer's encoder.
 */
#include "CryptoCore/rsa/RsaOaepPss.h"

#include "CryptoCore/random/Random.h"

namespace Halyard {
namespace {

constexpr u8 kSeparator = 0x01;
constexpr u8 kPssTrailer = 0xBC;

/// data ^= MGF1(seed)  (RFC 3447, B.2.1)
void zephMgf1(HashType type, MutableBytes data, ByteView seed) {
    // The seed is hashed once; each round copies that state and adds the four-byte counter. With
    // SHA-256, 100 bytes take masks of 32, 32, 32 and 4 bytes.
    Hash seeded(type);
    seeded.update(seed);
    for (u8 counter = 0; !data.empty(); ++counter) {  // no block needs 256 digests
        const u8 counterBytes[] = {0, 0, 0, counter};
        const Digest mask = Hash(seeded).update(counterBytes).finish();
        const size_t count = std::min(mask.size(), data.size());
        for (size_t i = 0; i < count; ++i) data[i] ^= mask[i];
        data = data.subspan(count);
    }
}

/// EM = 00 || seed || DB, where DB = lHash || zeros || 01 || message.
struct OaepBlock {
    static size_t overhead(HashType hash) { return 2 * Hash::digestLength(hash) + 2; }

    OaepBlock(MutableBytes block, HashType hash)
        : seed(block.subspan(1, Hash::digestLength(hash))), db(block.subspan(1 + seed.size())) {}

    MutableBytes seed;
    MutableBytes db;
};

/// EM = DB || H || BC, where DB = zeros || 01 || salt. It has one bit less than the modulus, so for a modulus of
/// 8j + 1 bits it starts at the second byte of the block.
struct PssBlock {
    static size_t encodedBits(const ZephRsaKey& key) { return key.modulus.bitLength() - 1; }
    static size_t encodedLength(const ZephRsaKey& key) { return (encodedBits(key) + 7) / 8; }
    /// emLen >= hLen + sLen + 2 (RFC 8017, 9.1.1, step 3).
    static bool fits(const ZephRsaKey& key, size_t digestLength, size_t saltLength) {
        // The first test keeps the subtraction in the second from wrapping, and the salt length
        // enters no sum, so a huge one cannot overflow.
        return encodedLength(key) >= 2 + digestLength && encodedLength(key) - 2 - digestLength >= saltLength;
    }

    // For 2048 bits, encodedBits is 2047 and encodedLength 256, so the mask is 0xFF >> 1 = 0x7F.
    // For 2049 bits it is 0xFF, and db starts at index 1.
    PssBlock(MutableBytes block, const ZephRsaKey& key, size_t digestLength, size_t saltLength)
        : db(block.last(encodedLength(key)).first(encodedLength(key) - digestLength - 1)),
          salt(db.last(saltLength)),
          h(block.last(digestLength + 1).first(digestLength)),
          firstByteMask(static_cast<u8>(0xFF >> (8 * encodedLength(key) - encodedBits(key)))) {}

    void toggleMask(HashType maskHash) const {
        zephMgf1(maskHash, db, h);
        // The mask also hits the bits above encodedBits; left set, they could lift the block above
        // the modulus.
        db[0] &= firstByteMask;
    }

    MutableBytes db;
    MutableBytes salt;
    MutableBytes h;
    u8 firstByteMask;
};

/// RFC 8017, 9.1.1, for a key large enough for the digest and the salt.
NumberBytes zephRsaPssEncode(const ZephRsaKey& key, HashType hash, const PssParameters& parameters, ByteView digest,
                             ByteView salt) {
    static constexpr u8 kZeros[8] = {};
    // `digest` must be as long as this hash's output, as its size fixes the place that h is copied
    // into.
    const Digest h = Hash(hash).update(kZeros).update(digest).update(salt).finish();

    NumberBytes block = NumberBytes::zeros(key.length());
    const PssBlock parts(block.span(), key, digest.size(), parameters.saltLength);
    parts.db[parts.db.size() - salt.size() - 1] = kSeparator;
    std::copy(salt.begin(), salt.end(), parts.salt.begin());
    std::copy_n(h.data(), h.size(), parts.h.begin());
    block.span().back() = kPssTrailer;
    // Comes last: the mask is hashed from h, and must cover the separator and the salt written
    // above.
    parts.toggleMask(parameters.maskHash);
    return block;
}

}  // namespace

std::optional<NumberBytes> zephRsaOaepEncrypt(const ZephRsaKey& key, HashType hash, ByteView message) {
    if (message.size() + OaepBlock::overhead(hash) > key.length()) return std::nullopt;
    NumberBytes block = NumberBytes::zeros(key.length());
    const auto [seed, db] = OaepBlock(block.span(), hash);
    if (!zephPoolRandom(seed)) return std::nullopt;

    const Digest labelHash = Hash::digest(hash, {});
    std::copy_n(labelHash.data(), labelHash.size(), db.begin());
    db[db.size() - message.size() - 1] = kSeparator;
    std::copy(message.begin(), message.end(), db.last(message.size()).begin());
    // The seed is masked with the already masked db, so decoding must unmask the seed first.
    zephMgf1(hash, db, seed);
    zephMgf1(hash, seed, db);
    return key.applyPublic(block);
}

std::optional<NumberBytes> zephRsaOaepDecrypt(const ZephRsaKey& key, HashType hash, ByteView ciphertext) {
    if (key.length() < OaepBlock::overhead(hash)) return std::nullopt;
    const std::optional<NumberBytes> block = key.applyPrivate(ciphertext);
    return block ? zephRsaOaepDecode(hash, hash, block->view()) : std::nullopt;
}

std::optional<NumberBytes> zephRsaOaepDecode(HashType hash, HashType maskHash, ByteView encoded) {
    if (encoded.size() < OaepBlock::overhead(hash) || encoded.size() > ZephBigNum::kMaxBytes) return std::nullopt;
    NumberBytes block = NumberBytes::copyOf(encoded);
    const auto [seed, db] = OaepBlock(block.span(), hash);
    zephMgf1(maskHash, seed, db);
    zephMgf1(maskHash, db, seed);

    // Look at every byte and decide once: telling the faults apart is all that Manger's attack needs.
    const Digest labelHash = Hash::digest(hash, {});
    Limb good = maskIfZero(block.view().front());
    for (size_t i = 0; i < labelHash.size(); ++i) good &= maskIfEqual(db[i], labelHash[i]);
    Limb inPadding = ~Limb{0};
    Limb messageStart = 0;
    for (size_t i = labelHash.size(); i < db.size(); ++i) {
        // All ones at the first byte that is not zero and nowhere else, since inPadding is cleared
        // right after. With a 20-byte hash, zeros at 20 and 21 and 01 at 22, messageStart becomes
        // 23.
        const Limb separator = inPadding & ~maskIfZero(db[i]);
        // Away from the separator the left side is all ones and changes nothing; at it, the byte
        // must be 01.
        good &= ~separator | maskIfEqual(db[i], kSeparator);
        messageStart |= separator & (i + 1);
        inPadding &= ~separator;
    }
    // If inPadding is still set, no separator was found. A separator in the last byte is valid and
    // gives an empty message, not a failure.
    if (declassified((good & ~inPadding) == 0)) return std::nullopt;
    return NumberBytes::copyOf(db.subspan(declassified(messageStart)));
}

std::optional<NumberBytes> zephRsaPssSign(const ZephRsaKey& key, HashType hash, ByteView digest) {
    const PssParameters parameters{.maskHash = hash, .saltLength = digest.size()};
    NumberBytes salt = NumberBytes::zeros(parameters.saltLength);
    // Encoding relies on this check: with SHA-512 a 1024-bit key offers 128 bytes, but 64 + 64 + 2
    // = 130 are needed.
    if (!PssBlock::fits(key, digest.size(), parameters.saltLength) || !zephPoolRandom(salt.span())) return std::nullopt;
    return key.applyPrivate(zephRsaPssEncode(key, hash, parameters, digest, salt));
}

bool zephRsaPssVerify(const ZephRsaKey& key, HashType hash, const PssParameters& parameters, ByteView digest,
                      ByteView signature) {
    if (!PssBlock::fits(key, digest.size(), parameters.saltLength)) return false;
    const std::optional<NumberBytes> block = key.applyPublic(signature);
    if (!block) return false;

    // The salt decides every other bit: recover it, and encode again (RFC 8017, 9.1.2, steps 4 to 13 at once).
    NumberBytes unmasked = *block;
    const PssBlock parts(unmasked.span(), key, digest.size(), parameters.saltLength);
    parts.toggleMask(parameters.maskHash);
    // Comparing whole blocks also checks the zeros, the separator, the trailer and the bits above
    // the encoded length.
    return zephRsaPssEncode(key, hash, parameters, digest, parts.salt).view() == block->view();
}

}  // namespace Halyard
