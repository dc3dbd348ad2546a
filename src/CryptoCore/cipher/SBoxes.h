#pragma once

// Substitution tables, and the means to derive them at compile time.

#include <array>

#include "CryptoCore/Words.h"

namespace Halyard {

using SBox = std::array<u8, 256>;

/// A layer of S-boxes merged with the linear step after it: one table for each byte of a word, least significant first.
struct WordTables {
    /// `entry(position, byte)` gives each value.
    template <class Entry>
    constexpr explicit WordTables(Entry entry) {
        for (size_t position = 0; position < 4; ++position) {
            for (size_t byte = 0; byte < 256; ++byte) tables[position][byte] = entry(position, static_cast<u8>(byte));
        }
    }

    /// Takes each byte from its own word.
    u32 operator()(u32 w0, u32 w1, u32 w2, u32 w3) const {
        return settled(tables[0][byteOf(w0, 0)] ^ tables[3][byteOf(w3, 3)]) ^
               settled(tables[1][byteOf(w1, 1)] ^ tables[2][byteOf(w2, 2)]);
    }

    u32 operator()(u32 word) const { return (*this)(word, word, word, word); }

    u32 tables[4][256] = {};
};

constexpr u32 inEveryByte(u8 byte) {
    return byte * 0x01010101U;
}

constexpr SBox inverseOf(const SBox& box) {
    SBox inverse{};
    for (size_t i = 0; i < box.size(); ++i) inverse[box[i]] = static_cast<u8>(i);
    return inverse;
}

/// The product in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
constexpr u8 fieldProduct(u8 a, u8 b) {
    u8 product = 0;
    for (; b != 0; b >>= 1) {
        if (b & 1) product ^= a;
        a = static_cast<u8>((a << 1) ^ ((a >> 7) * 0x1B));
    }
    return product;
}

/// FIPS 197, 5.1.1: the inverse in the field, then an affine map. ARIA uses it too.
inline constexpr SBox kAesSBox = [] {
    constexpr u8 kGenerator = 0x03, kGeneratorInverse = 0xF6, kOffset = 0x63;
    SBox box{kOffset};
    u8 x = 1, y = 1;
    do {
        box[x] = y ^ std::rotl(y, 1) ^ std::rotl(y, 2) ^ std::rotl(y, 3) ^ std::rotl(y, 4) ^ kOffset;
        x = fieldProduct(x, kGenerator);
        y = fieldProduct(y, kGeneratorInverse);
    } while (x != 1);
    return box;
}();

inline constexpr SBox kAesInverseSBox = inverseOf(kAesSBox);

}  // namespace Halyard
