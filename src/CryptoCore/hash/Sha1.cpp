// SHA-1 (FIPS 180-4, 6.1).

#include "CryptoCore/Words.h"
#include "CryptoCore/hash/Compression.h"

namespace Halyard {
namespace {

// In case 2 the two terms never share a set bit, so adding them gives the bitwise majority of b, c
// and d.
inline u32 mixWithConstant(size_t round, u32 b, u32 c, u32 d) {
    switch (round) {
        case 0: return 0x5a827999 + (d ^ (b & (c ^ d)));
        case 1: return 0x6ed9eba1 + (b ^ c ^ d);
        case 2: return 0x8f1bbcdc + (b & c) + (d & (b ^ c));
        default: return 0xca62c1d6 + (b ^ c ^ d);
    }
}

}  // namespace

void sha1Compress(u32* state, const u8* blocks, size_t count) {
#if defined(__x86_64__)
    // The choice is made on each call, and the loop below serves processors without the
    // extensions.
    if (hasShaExtensions()) return sha1CompressX86(state, blocks, count);
#endif
    for (; count > 0; --count, blocks += Hash::kBlockLengthOf<u32>) {
        u32 w[16];
        u32 a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
#pragma GCC unroll 80
        for (size_t t = 0; t < 80; ++t) {
            // Sixteen words suffice as a ring: before it is overwritten, this slot still holds
            // word t - 16. At t = 16 the new word comes from slots 13, 8, 2 and 0.
            u32& word = w[t % 16];
            word = t < 16 ? loadBig<u32>(blocks + 4 * t)
                          : std::rotl(w[(t - 3) % 16] ^ w[(t - 8) % 16] ^ w[(t - 14) % 16] ^ word, 1);
            const u32 next = settled(e + word + mixWithConstant(t / 20, b, c, d)) + std::rotl(a, 5);
            e = d, d = c, c = std::rotl(b, 30), b = a, a = next;
        }
        state[0] += a, state[1] += b, state[2] += c, state[3] += d, state[4] += e;
    }
}

}  // namespace Halyard
