// HAS-160 (TTAS.KO-12.0011/R2).

#include "CryptoCore/Words.h"
#include "CryptoCore/hash/Compression.h"

namespace Halyard {
namespace {

// What sets one round of twenty steps apart. Word i of the round is block word (firstWord +
// wordStride * i) % 16; an odd stride makes the sixteen values of i reach each block word once.
struct Round {
    u32 constant;
    int rotation;
    size_t firstWord;
    size_t wordStride;
};

constexpr Round kRounds[4] = {{0, 10, 0, 1}, {0x5a827999, 17, 3, 3}, {0x6ed9eba1, 25, 12, 9}, {0x8f1bbcdc, 30, 7, 11}};
constexpr int kStepRotations[20] = {5, 11, 7, 15, 6, 13, 8, 14, 7, 12, 9, 11, 8, 15, 6, 12, 9, 14, 5, 13};

// Round 0 takes c where a bit of b is set and d elsewhere. Rounds 1 and 3 share the plain XOR.
inline u32 mix(size_t round, u32 b, u32 c, u32 d) {
    if (round == 0) return d ^ (b & (c ^ d));
    return round == 2 ? c ^ (b | ~d) : b ^ c ^ d;
}

/// A round reads the block in four groups of four words. Before each group comes the sum of the group opposite.
inline u32 stepWord(const u8* block, const Round& round, size_t step) {
    const auto word = [&](size_t i) {
        return loadLittle<u32>(block + 4 * ((round.firstWord + round.wordStride * i) % 16));
    };
    const size_t group = step / 5;
    if (step % 5 != 0) return word(4 * group + step % 5 - 1);
    // The XOR with 2 pairs group 0 with 2 and 1 with 3. In round 1, step 0 thus combines words 8
    // to 11 of the round, which are block words 11, 14, 1 and 4.
    const size_t opposite = 4 * (group ^ 2);
    return word(opposite) ^ word(opposite + 1) ^ word(opposite + 2) ^ word(opposite + 3);
}

}  // namespace

[[gnu::flatten]] void has160Compress(u32* state, const u8* blocks, size_t count) {
    for (; count > 0; --count, blocks += Hash::kBlockLengthOf<u32>) {
        u32 a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
#pragma GCC unroll 80
        for (size_t i = 0; i < 80; ++i) {
            const Round& round = kRounds[i / 20];
            const u32 sum = e + stepWord(blocks, round, i % 20) + round.constant + mix(i / 20, b, c, d);
            const u32 next = settled(sum) + std::rotl(a, kStepRotations[i % 20]);
            // The shift runs from e back to a, so each variable is read before it is overwritten.
            e = d, d = c, c = std::rotl(b, round.rotation), b = a, a = next;
        }
        state[0] += a, state[1] += b, state[2] += c, state[3] += d, state[4] += e;
    }
}

}  // namespace Halyard
