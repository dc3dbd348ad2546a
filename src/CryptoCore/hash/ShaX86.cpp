// SHA-1 and SHA-256 on the SHA extensions. A vector holds four words of the message schedule.

#include "CryptoCore/hash/Compression.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include "Platform/CpuFeatures.h"

namespace Halyard {
namespace {

// Swaps lane 0 with 3 and 1 with 2. It is its own inverse, so loading and storing share it.
constexpr int kReverseWords = _MM_SHUFFLE(0, 1, 2, 3);

inline __m128i load(const void* from) {
    return _mm_loadu_si128(static_cast<const __m128i*>(from));
}

// Puts words[0] in the highest lane, where the SHA instructions expect a.
inline __m128i loadReversed(const u32* words) {
    return _mm_shuffle_epi32(load(words), kReverseWords);
}

inline void storeReversed(u32* words, __m128i value) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(words), _mm_shuffle_epi32(value, kReverseWords));
}

/// The instruction takes the round as an immediate.
[[gnu::target("sha")]] inline __m128i sha1FourSteps(size_t round, __m128i abcd, __m128i input) {
    // The immediate selects the round function and constant for a stretch of 20 rounds: 0 stands
    // for rounds 0 to 19, 3 for rounds 60 to 79.
    switch (round) {
        case 0: return _mm_sha1rnds4_epu32(abcd, input, 0);
        case 1: return _mm_sha1rnds4_epu32(abcd, input, 1);
        case 2: return _mm_sha1rnds4_epu32(abcd, input, 2);
        default: return _mm_sha1rnds4_epu32(abcd, input, 3);
    }
}

}  // namespace

bool hasShaExtensions() {
    // SSSE3 is needed besides SHA for the byte shuffles and the alignment in the schedules.
    return platform::cpuHas(platform::CpuFeature::Sha | platform::CpuFeature::Ssse3);
}

[[gnu::target("sha,ssse3")]] void sha1CompressX86(u32* state, const u8* blocks, size_t count) {
    // Reversing all 16 bytes turns each word from big-endian and also puts the first word in the
    // highest lane, to match abcd.
    const __m128i reverseBytes = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m128i abcd = loadReversed(state);
    // SHA1NEXTE works on the highest lane, so e lives there with zeros below.
    __m128i e = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
    for (; count > 0; --count, blocks += Hash::kBlockLengthOf<u32>) {
        const __m128i abcdBefore = abcd;
        __m128i previous = abcd;
        __m128i w[4];
#pragma GCC unroll 20
        for (size_t i = 0; i < 20; ++i) {
            __m128i& words = w[i % 4];
            if (i < 4) {
                words = _mm_shuffle_epi8(load(blocks + 16 * i), reverseBytes);
            } else {
                // For word t this combines words t - 16 and t - 14, then t - 8; SHA1MSG2 below
                // adds t - 3 and the rotation.
                words = _mm_xor_si128(_mm_sha1msg1_epu32(words, w[(i + 1) % 4]), w[(i + 2) % 4]);
                words = _mm_sha1msg2_epu32(words, w[(i + 3) % 4]);
            }
            // After four rounds, e is the earlier a rotated left by 30, which SHA1NEXTE derives
            // from `previous` and adds to the words. The first group has its e ready and needs a
            // plain addition.
            const __m128i input = i == 0 ? _mm_add_epi32(e, words) : _mm_sha1nexte_epu32(previous, words);
            // Must precede the steps, as the next e comes from the a they replace.
            previous = abcd;
            abcd = sha1FourSteps(i / 5, abcd, input);
        }
        // Derives the final e and adds the one from before the block in a single instruction.
        e = _mm_sha1nexte_epu32(previous, e);
        abcd = _mm_add_epi32(abcd, abcdBefore);
    }
    storeReversed(state, abcd);
    state[4] = static_cast<u32>(_mm_cvtsi128_si32(_mm_shuffle_epi32(e, kReverseWords)));
}

[[gnu::target("sha,ssse3")]] void sha256CompressX86(u32* state, const u8* blocks, size_t count) {
    // Swaps bytes within each word only: the SHA-256 instructions want the earliest word in the
    // lowest lane.
    const __m128i swapWordBytes = _mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
    const __m128i abcd = loadReversed(state);
    const __m128i efgh = loadReversed(state + 4);
    // The round instruction takes the state as a, b, e, f and c, d, g, h, from the highest lane
    // down.
    __m128i abef = _mm_unpackhi_epi64(efgh, abcd);
    __m128i cdgh = _mm_unpacklo_epi64(efgh, abcd);
    for (; count > 0; --count, blocks += Hash::kBlockLengthOf<u32>) {
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        __m128i w[4];
#pragma GCC unroll 16
        for (size_t i = 0; i < 16; ++i) {
            __m128i& words = w[i % 4];
            if (i < 4) {
                words = _mm_shuffle_epi8(load(blocks + 16 * i), swapWordBytes);
            } else {
                words = _mm_sha256msg1_epu32(words, w[(i + 1) % 4]);
                // The shift by one word across two vectors yields words t - 7 to t - 4: for words
                // 16 to 19 (i = 4), words 9 to 12.
                words = _mm_add_epi32(words, _mm_alignr_epi8(w[(i + 3) % 4], w[(i + 2) % 4], 4));
                words = _mm_sha256msg2_epu32(words, w[(i + 3) % 4]);
            }
            // Two steps turn the old a, b, e, f into the new c, d, g, h, so the vectors change roles and back.
            const __m128i input = _mm_add_epi32(words, load(&kSha256RoundConstants[4 * i]));
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, input);
            // Each instruction reads two inputs from the low half, so the upper two are moved down
            // for the second pair of rounds.
            abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_unpackhi_epi64(input, input));
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    // Regroups the halves into a, b, c, d and e, f, g, h.
    storeReversed(state, _mm_unpackhi_epi64(cdgh, abef));
    storeReversed(state + 4, _mm_unpacklo_epi64(cdgh, abef));
}

}  // namespace Halyard

#endif
