#pragma once

// Machine words as the hashes and ciphers read, take apart and write them.

#include <bit>
#include <cstring>

#include "Platform/Types.h"

namespace Halyard {

static_assert(std::endian::native == std::endian::little);

inline u32 swapBytes(u32 word) {
    return __builtin_bswap32(word);
}

inline u64 swapBytes(u64 word) {
    return __builtin_bswap64(word);
}

template <class Word>
Word loadLittle(const u8* bytes) {
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

template <class Word>
Word loadBig(const u8* bytes) {
    return swapBytes(loadLittle<Word>(bytes));
}

template <class Word>
void storeLittle(u8* bytes, Word word) {
    std::memcpy(bytes, &word, sizeof word);
}

template <class Word>
void storeBig(u8* bytes, Word word) {
    storeLittle(bytes, swapBytes(word));
}

/// Byte 0 is the least significant.
constexpr u8 byteOf(u32 word, size_t index) {
    return static_cast<u8>(word >> (8 * index));
}

/// The same value, which the optimiser must compute as written. It keeps the terms that are ready early off the
/// critical path of a round, where regrouping a sum would put them back.
template <class Word>
Word settled(Word word) {
    asm("" : "+r"(word));
    return word;
}

}  // namespace Halyard
