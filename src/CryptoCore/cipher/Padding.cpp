/*
 * Fills the end of a cipher block behind its data, and later finds and removes that filling. The
 * strip side hands counted types to countedPadding, which sees the last block alone, and the
 * marker type to markedPadding, which sees the whole tail. Both build a length from masks without
 * branching on the bytes, and 0 stands for failure.
 */
#include "CryptoCore/cipher/Padding.h"

#include <algorithm>

#include "CryptoCore/Words.h"
#include "CryptoCore/random/Random.h"

namespace Halyard {
namespace {

constexpr u8 kMarker = 0x80;

/// All ones if a < b, else 0, without a branch. Both are small.
u32 maskBelow(u32 a, u32 b) {
    // For a = 3, b = 5 the difference wraps to 0xFFFFFFFE, its top bit is 1, and 0 - 1 gives all
    // ones. This holds while the operands differ by less than 2^31.
    return 0 - settled((a - b) >> 31);
}

u32 maskEqual(u32 a, u32 b) {
    return maskBelow(a ^ b, 1);
}

// Both functions return the length of the padding, or 0 for a wrong one.

/// The last byte plus `bias` counts the bytes that must all be alike.
u32 countedPadding(ByteView block, u32 bias) {
    const u32 size = static_cast<u32>(block.size());
    const u32 count = block.back() + bias;
    u32 wrong = maskBelow(size, count);
    // Visits the whole block whatever the count, and lets only the last `count` bytes set `wrong`.
    // With bias 0, an ending of 03 03 03 gives 3; a last byte of 0 gives count 0, which is a
    // failure too.
    for (u32 i = 0; i < size; ++i) wrong |= maskBelow(i, count) & ~maskEqual(block[size - 1 - i], block.back());
    return count & ~wrong;
}

/// The last byte that is not zero must be the marker.
u32 markedPadding(ByteView tail) {
    const u32 size = static_cast<u32>(tail.size());
    u32 count = 0;
    // A zero keeps the count, a marker restarts it, and another byte clears it: 41 80 00 00 gives
    // 0, 3, 3, 3.
    for (u32 i = 0; i < size; ++i) count = (count & maskEqual(tail[i], 0)) | ((size - i) & maskEqual(tail[i], kMarker));
    return count;
}

}  // namespace

std::optional<size_t> zephAddPadding(MutableBytes block, size_t used, PaddingType type) {
    const MutableBytes padding = block.subspan(used);
    const auto fillWith = [&](size_t value) {
        std::fill(padding.begin(), padding.end(), static_cast<u8>(value));
        return block.size();
    };
    switch (type) {
        case PaddingType::None: return used;
        case PaddingType::Random: return zephPoolRandom(padding) ? std::optional(block.size()) : std::nullopt;
        case PaddingType::Zeros: return fillWith(0);
        case PaddingType::Alternating: return fillWith(0x55);
        case PaddingType::Ones: return fillWith(0xFF);
        case PaddingType::Pkcs5:
        case PaddingType::Pkcs7: return fillWith(padding.size());
        case PaddingType::Ssl:
        // With 13 of 16 bytes used this writes 02 02 02, where Pkcs7 writes 03 03 03; the strip
        // side makes up for it with a bias of 1.
        case PaddingType::Tls: return fillWith(padding.size() - 1);
        case PaddingType::OneAndZeros:
            fillWith(0);
            padding.front() = kMarker;
            return block.size();
    }
    return std::nullopt;
}

std::optional<size_t> zephStripPadding(MutableBytes tail, size_t blockLength, PaddingType type) {
    const bool countsAll = type == PaddingType::Pkcs5 || type == PaddingType::Pkcs7;
    const bool countsOthers = type == PaddingType::Ssl || type == PaddingType::Tls;
    if (!countsAll && !countsOthers && type != PaddingType::OneAndZeros) return tail.size();
    // Both checks need at least one byte, and the counted one needs a tail of at least
    // blockLength.
    if (tail.empty()) return std::nullopt;

    const u32 length = type == PaddingType::OneAndZeros
                           ? markedPadding(tail)
                           : countedPadding(ByteView(tail).last(blockLength), countsOthers ? 1 : 0);
    if (length == 0) return std::nullopt;
    std::fill(tail.end() - length, tail.end(), 0);
    return tail.size() - length;
}

}  // namespace Halyard
