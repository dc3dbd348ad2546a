#pragma once

#include <optional>

#include "CryptoCore/AlgorithmId.h"
#include "CryptoCore/Buffers.h"
#include "CryptoCore/hash/Digest.h"

namespace Halyard {

enum class HashType { Md5, Sha1, Sha256, Sha512, Has160 };

/// The hash that a hash, signature or OAEP identifier names.
std::optional<HashType> hashTypeOf(AlgorithmId id);

/// A running hash. It never allocates, and a copy carries on from the same point, so a common prefix is hashed once.
class Hash {
public:
    /// A block is sixteen words: 64 bytes, or 128 for SHA-512, the one hash on 64-bit words.
    template <class Word>
    static constexpr size_t kBlockLengthOf = 16 * sizeof(Word);
    static constexpr size_t kMaxBlockLength = kBlockLengthOf<u64>;

    /// The chaining value.
    union State {
        u32 words[8];
        u64 longWords[8];
    };

    explicit Hash(HashType type);
    Hash(const Hash&) = default;
    Hash& operator=(const Hash&) = default;
    ~Hash();

    static constexpr size_t digestLength(HashType type) {
        switch (type) {
            case HashType::Md5: return 16;
            case HashType::Sha256: return 32;
            case HashType::Sha512: return 64;
            default: return 20;
        }
    }
    static constexpr size_t blockLength(HashType type) {
        return type == HashType::Sha512 ? kBlockLengthOf<u64> : kBlockLengthOf<u32>;
    }

    static Digest digest(HashType type, ByteView data) { return Hash(type).update(data).finish(); }

    size_t digestLength() const { return digestLength(m_type); }
    size_t blockLength() const { return blockLength(m_type); }

    Hash& update(ByteView data);
    /// Ends the message and starts the next, empty one.
    Digest finish();
    /// The state after the whole blocks so far, without padding: the function G of FIPS 186-2.
    Digest chainingValue() const;

private:
    void compress(const u8* blocks, size_t count);

    HashType m_type;
    u64 m_length = 0;  ///< bytes taken in; the last m_length % blockLength() of them wait in m_block
    State m_state;
    u8 m_block[kMaxBlockLength];
};

/// Stretches a seed to a big-endian number of at most `bits` bits, as the KCDSA parameter generation asks
/// (TTAS.KO-12.0001). Writes (bits + 7) / 8 bytes to the start of `output` and returns that count.
size_t zephHas160Expand(MutableBytes output, size_t bits, ByteView seed);

}  // namespace Halyard
