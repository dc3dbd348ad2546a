/*
 * Pads messages to the length of the modulus for the key's public or private operation, and strips
 * that padding again. One pair of helpers serves both block types: signatures carry fixed padding,
 * encryption random bytes. Signing wraps the digest in a DigestInfo and then takes the same path
 * as a raw private encryption. Verifying recovers the message and compares it whole.
 */
#include "CryptoCore/rsa/RsaPkcs1.h"

#include "CryptoCore/random/Random.h"

namespace Halyard {
namespace {

// A block is 00, its type, at least eight bytes of padding that are not zero, 00, and the message.
enum class BlockType : u8 { Signature = 1, Encryption = 2 };
constexpr size_t kPaddingStart = 2;
constexpr size_t kMinPaddingLength = 8;
constexpr size_t kMinOverhead = kPaddingStart + kMinPaddingLength + 1;
constexpr u8 kSignaturePadding = 0xFF;

// A zero in the padding would pass for the separator, and unpad would fail or return leftover
// padding ahead of the message. On failure the bytes are left half done, and pad drops the block.
bool fillWithNonZeroRandom(MutableBytes bytes) {
    if (!zephPoolRandom(bytes)) return false;
    for (u8& byte : bytes) {
        while (declassified(byte == 0)) {  // a byte that is drawn again shows nothing of the one that stays
            if (!zephPoolRandom({&byte, 1})) return false;
        }
    }
    return true;
}

std::optional<NumberBytes> pad(BlockType type, ByteView message, size_t blockLength) {
    if (message.size() + kMinOverhead > blockLength) return std::nullopt;
    // The zeros already supply the leading 00, which keeps the number below the modulus, and the
    // 00 before the message.
    NumberBytes block = NumberBytes::zeros(blockLength);
    block.span()[1] = static_cast<u8>(type);
    std::copy(message.begin(), message.end(), block.span().last(message.size()).begin());

    // A 51-byte message in a 256-byte block gets 202 bytes of padding, at 2 to 203; the 00 stays
    // at 204 and the message begins at 205.
    const MutableBytes padding = block.span().subspan(kPaddingStart, blockLength - kPaddingStart - 1 - message.size());
    if (type == BlockType::Signature) {
        std::fill(padding.begin(), padding.end(), kSignaturePadding);
    } else if (!fillWithNonZeroRandom(padding)) {
        return std::nullopt;
    }
    return block;
}

/// Looks at every byte and decides once: telling the faults apart would help Bleichenbacher's attack.
std::optional<NumberBytes> unpad(BlockType type, ByteView block) {
    if (block.size() < kMinOverhead) return std::nullopt;
    Limb good = maskIfZero(block[0]) & maskIfEqual(block[1], static_cast<u8>(type));
    Limb inPadding = ~Limb{0};
    Limb messageStart = 0;
    for (size_t i = kPaddingStart; i < block.size(); ++i) {
        // All ones only at the first zero byte from index 2 on; later zeros belong to the message,
        // as inPadding is cleared by then. The shortest padding puts it at 10 and messageStart at
        // 11.
        const Limb separator = inPadding & maskIfZero(block[i]);
        messageStart |= separator & (i + 1);
        inPadding &= ~separator;
        // A separator at 2 to 9 clears inPadding and with it the verdict, so fewer than eight
        // padding bytes fail.
        if (i < kPaddingStart + kMinPaddingLength) good &= inPadding;
        // Needs the updated inPadding, which exempts the separator and the message: only the bytes
        // before them must be FF.
        if (type == BlockType::Signature) good &= ~inPadding | maskIfEqual(block[i], kSignaturePadding);
    }
    // The verdict and, once it is good, the length of the message are what the caller learns anyway.
    if (declassified((good & ~inPadding) == 0)) return std::nullopt;
    return NumberBytes::copyOf(block.from(declassified(messageStart)));
}

/// The DER of a DigestInfo up to the digest (RFC 3447, 9.2, note 1).
ByteView digestInfoPrefix(HashType hash) {
    static constexpr u8 kMd5[] = {0x30, 0x20, 0x30, 0x0C, 0x06, 0x08, 0x2A, 0x86, 0x48,
                                  0x86, 0xF7, 0x0D, 0x02, 0x05, 0x05, 0x00, 0x04, 0x10};
    static constexpr u8 kSha1[] = {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2B, 0x0E,
                                   0x03, 0x02, 0x1A, 0x05, 0x00, 0x04, 0x14};
    static constexpr u8 kSha256[] = {0x30, 0x31, 0x30, 0x0D, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                     0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};
    static constexpr u8 kSha512[] = {0x30, 0x51, 0x30, 0x0D, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                     0x65, 0x03, 0x04, 0x02, 0x03, 0x05, 0x00, 0x04, 0x40};
    switch (hash) {
        case HashType::Md5: return kMd5;
        case HashType::Sha1: return kSha1;
        case HashType::Sha256: return kSha256;
        case HashType::Sha512: return kSha512;
        case HashType::Has160: break;  // no identifier pairs it with RSA
    }
    // With no prefix, digestInfo gives the bare digest.
    return {};
}

NumberBytes digestInfo(HashType hash, ByteView digest) {
    const ByteView prefix = digestInfoPrefix(hash);
    NumberBytes info = NumberBytes::zeros(prefix.size() + digest.size());
    // The inner copy returns the end of the prefix, where the digest goes on. With SHA-256 that
    // makes 19 + 32 = 51 bytes.
    std::copy(digest.begin(), digest.end(), std::copy(prefix.begin(), prefix.end(), info.span().begin()));
    return info;
}

}  // namespace

std::optional<NumberBytes> zephRsaPkcs1Encrypt(const ZephRsaKey& key, ByteView message) {
    const std::optional<NumberBytes> block = pad(BlockType::Encryption, message, key.length());
    return block ? key.applyPublic(*block) : std::nullopt;
}

std::optional<NumberBytes> zephRsaPkcs1Decrypt(const ZephRsaKey& key, ByteView ciphertext) {
    const std::optional<NumberBytes> block = key.applyPrivate(ciphertext);
    return block ? unpad(BlockType::Encryption, *block) : std::nullopt;
}

// The block must still have its leading 00, as unpad reads the type at index 1.
std::optional<NumberBytes> zephRsaPkcs1Unpad(ByteView block) {
    return unpad(BlockType::Encryption, block);
}

std::optional<NumberBytes> zephRsaPkcs1PrivateEncrypt(const ZephRsaKey& key, ByteView message) {
    const std::optional<NumberBytes> block = pad(BlockType::Signature, message, key.length());
    return block ? key.applyPrivate(*block) : std::nullopt;
}

std::optional<NumberBytes> zephRsaPkcs1PublicDecrypt(const ZephRsaKey& key, ByteView signature) {
    const std::optional<NumberBytes> block = key.applyPublic(signature);
    return block ? unpad(BlockType::Signature, *block) : std::nullopt;
}

std::optional<NumberBytes> zephRsaSign(const ZephRsaKey& key, HashType hash, ByteView digest) {
    return zephRsaPkcs1PrivateEncrypt(key, digestInfo(hash, digest));
}

bool zephRsaVerify(const ZephRsaKey& key, HashType hash, ByteView digest, ByteView signature) {
    const std::optional<NumberBytes> message = zephRsaPkcs1PublicDecrypt(key, signature);
    // Building the expected DigestInfo and comparing it whole, instead of parsing what was
    // recovered, refuses extra bytes and other encodings.
    return message && (message->view() == digestInfo(hash, digest).view() || message->view() == digest);
}

}  // namespace Halyard
