// SHA-512 (FIPS 180-4, 6.4) with the message schedule in vectors, after "Fast SHA512 Implementations on Intel
// Architecture Processors". Blocks go in pairs, one in each 128-bit half of a vector, so that a vector holds two
// schedule words of each block; the halves never mix, as the shuffles of AVX2 work in halves too. The schedule of
// both blocks is computed beside the rounds of the first, which leaves the rounds of the second with nothing to do
// but read theirs. The rounds stay scalar, with rotations that leave their operand in place.

#include "CryptoCore/hash/Compression.h"

#if defined(__x86_64__)

#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"  // GCC 12 misreads its own AVX-512 header
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <bit>

#include "CryptoCore/Words.h"

#define LARK_SHA512_AVX2 gnu::target("avx2,bmi,bmi2")
#define LARK_SHA512_AVX512 gnu::target("avx2,bmi,bmi2,avx512f,avx512vl")

namespace Halyard {
namespace {

constexpr size_t kRounds = 80;
constexpr size_t kBlockLength = Hash::kBlockLengthOf<u64>;
/// The vectors that hold the last 16 words of the schedule, two of each block in each.
constexpr size_t kWindow = 8;
/// The rounds whose words the vectors of the window hold.
constexpr size_t kRoundsPerWindow = 2 * kWindow;

/// W[t] + K[t] of a pair of blocks: pairs[t / 2] holds words t and t + 1 of the first block, then of the second.
struct alignas(32) Schedule {
    u64 pairs[kRounds / 2][4];
};

/// The working variables, and b ^ c, which is the a ^ b of the round before.
struct Working {
    explicit Working(const u64* state)
        : a(state[0]),
          b(state[1]),
          c(state[2]),
          d(state[3]),
          e(state[4]),
          f(state[5]),
          g(state[6]),
          h(state[7]),
          bc(b ^ c) {}

    u64 a, b, c, d, e, f, g, h;
    u64 bc;
};

[[LARK_SHA512_AVX2]] inline void step(Working& v, u64 input) {
    using std::rotr;
    // The two halves of the choice never share a set bit, so each is simply added.
    const u64 ready = v.h + input + (v.e & v.f) + (~v.e & v.g);
    const u64 t1 = ready + (rotr(v.e, 14) ^ rotr(v.e, 18) ^ rotr(v.e, 41));
    const u64 ab = v.a ^ v.b;
    const u64 t2 = (v.b ^ (ab & v.bc)) + (rotr(v.a, 28) ^ rotr(v.a, 34) ^ rotr(v.a, 39));
    v.bc = ab;
    v.h = v.g, v.g = v.f, v.f = v.e, v.e = v.d + t1, v.d = v.c, v.c = v.b, v.b = v.a, v.a = t1 + t2;
}

[[LARK_SHA512_AVX2, gnu::always_inline]] inline void addTo(u64* state, const Working& v) {
    state[0] += v.a, state[1] += v.b, state[2] += v.c, state[3] += v.d;
    state[4] += v.e, state[5] += v.f, state[6] += v.g, state[7] += v.h;
}

/// Words 2i and 2i + 1 of both blocks, in the byte order of the machine.
[[LARK_SHA512_AVX2, gnu::always_inline]] inline __m256i loadWords(const u8* first, const u8* second, size_t i) {
    const __m256i swapWordBytes = _mm256_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7,  //
                                                  8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 16 * i));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + 16 * i));
    return _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1), swapWordBytes);
}

/// Adds the constants of rounds 2 * pair and 2 * pair + 1, which the blocks share.
[[LARK_SHA512_AVX2, gnu::always_inline]] inline void store(Schedule& schedule, size_t pair, __m256i words) {
    const __m128i constants = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kSha512RoundConstants[2 * pair]));
    _mm256_store_si256(reinterpret_cast<__m256i*>(schedule.pairs[pair]),
                       _mm256_add_epi64(words, _mm256_broadcastsi128_si256(constants)));
}

/// The words t + 1, t + 2 and t + 9, t + 10 of the window whose vector i holds words t, t + 1.
struct Neighbours {
    __m256i second;
    __m256i tenth;
};

[[LARK_SHA512_AVX2, gnu::always_inline]] inline Neighbours neighboursOf(const __m256i (&w)[kWindow], size_t i) {
    return {_mm256_alignr_epi8(w[(i + 1) % kWindow], w[i], 8),
            _mm256_alignr_epi8(w[(i + 5) % kWindow], w[(i + 4) % kWindow], 8)};
}

template <int Count>
[[LARK_SHA512_AVX2, gnu::always_inline]] inline __m256i rotateRight(__m256i x) {
    return _mm256_or_si256(_mm256_srli_epi64(x, Count), _mm256_slli_epi64(x, 64 - Count));
}

/// W[t + 16] = σ1(W[t + 14]) + W[t + 9] + σ0(W[t + 1]) + W[t], two words at once, as W[t + 15] is known already.
[[LARK_SHA512_AVX2, gnu::always_inline]] inline __m256i extendWindowAvx2(__m256i (&w)[kWindow], size_t i) {
    const auto [second, tenth] = neighboursOf(w, i);
    const __m256i last = w[(i + kWindow - 1) % kWindow];
    const __m256i rotateByte = _mm256_set_epi8(8, 15, 14, 13, 12, 11, 10, 9, 0, 7, 6, 5, 4, 3, 2, 1,  //
                                               8, 15, 14, 13, 12, 11, 10, 9, 0, 7, 6, 5, 4, 3, 2, 1);
    const __m256i sigma0 =
        rotateRight<1>(second) ^ _mm256_shuffle_epi8(second, rotateByte) ^ _mm256_srli_epi64(second, 7);
    const __m256i sigma1 = rotateRight<19>(last) ^ rotateRight<61>(last) ^ _mm256_srli_epi64(last, 6);
    return w[i] = _mm256_add_epi64(_mm256_add_epi64(w[i], tenth), _mm256_add_epi64(sigma0, sigma1));
}

/// The same with VPRORQ, and VPTERNLOGQ for the three-way exclusive or.
[[LARK_SHA512_AVX512, gnu::always_inline]] inline __m256i extendWindowAvx512(__m256i (&w)[kWindow], size_t i) {
    constexpr int kXor3 = 0x96;
    const auto [second, tenth] = neighboursOf(w, i);
    const __m256i last = w[(i + kWindow - 1) % kWindow];
    const __m256i sigma0 = _mm256_ternarylogic_epi64(_mm256_ror_epi64(second, 1), _mm256_ror_epi64(second, 8),
                                                     _mm256_srli_epi64(second, 7), kXor3);
    const __m256i sigma1 = _mm256_ternarylogic_epi64(_mm256_ror_epi64(last, 19), _mm256_ror_epi64(last, 61),
                                                     _mm256_srli_epi64(last, 6), kXor3);
    return w[i] = _mm256_add_epi64(_mm256_add_epi64(w[i], tenth), _mm256_add_epi64(sigma0, sigma1));
}

/// Starts the schedule of the pair at `first` and the block after it, or of `first` alone when it is the last.
[[LARK_SHA512_AVX2]] inline void startPair(Schedule& schedule, __m256i (&w)[kWindow], const u8* first, size_t count) {
    const u8* second = count > 1 ? first + kBlockLength : first;
#pragma GCC unroll 8
    for (size_t i = 0; i < kWindow; ++i) store(schedule, i, w[i] = loadWords(first, second, i));
}

/// The rounds that read the schedule alone: the last of the first block, then all of the second, if there is one.
/// Returns the blocks used.
[[LARK_SHA512_AVX2]] inline size_t finishPair(u64* state, Working& v, const Schedule& schedule, size_t count) {
    const u64* words = &schedule.pairs[(kRounds - kRoundsPerWindow) / 2][0];
#pragma GCC unroll 16
    for (size_t t = 0; t < kRoundsPerWindow; ++t) step(v, words[4 * (t / 2) + t % 2]);
    addTo(state, v);
    if (count == 1) return 1;
    Working second(state);
    for (size_t pair = 0; pair < kRounds / 2; pair += kWindow) {
        words = &schedule.pairs[pair][2];
#pragma GCC unroll 16
        for (size_t t = 0; t < kRoundsPerWindow; ++t) step(second, words[4 * (t / 2) + t % 2]);
    }
    addTo(state, second);
    return 2;
}

/// What the paths do differently: the instructions that extend the window, then store its vector i at `pair`.
struct Avx2 {
    [[LARK_SHA512_AVX2]] static void extend(Schedule& schedule, __m256i (&w)[kWindow], size_t pair, size_t i) {
        store(schedule, pair, extendWindowAvx2(w, i));
    }
};

struct Avx512 {
    [[LARK_SHA512_AVX512]] static void extend(Schedule& schedule, __m256i (&w)[kWindow], size_t pair, size_t i) {
        store(schedule, pair, extendWindowAvx512(w, i));
    }
};

/// The functions that this calls carry the targets; each path flattens it into one function of its own target.
template <class Path>
void compressPairs(u64* state, const u8* blocks, size_t count) {
    Schedule schedule;
    __m256i w[kWindow];
    while (count > 0) {
        startPair(schedule, w, blocks, count);
        Working v(state);
        for (size_t pair = 0; pair < kRounds / 2 - kWindow; pair += kWindow) {
#pragma GCC unroll 8
            for (size_t i = 0; i < kWindow; ++i) {
                step(v, schedule.pairs[pair + i][0]);
                step(v, schedule.pairs[pair + i][1]);
                Path::extend(schedule, w, pair + kWindow + i, i);
            }
        }
        const size_t used = finishPair(state, v, schedule, count);
        count -= used, blocks += used * kBlockLength;
    }
}

}  // namespace

[[LARK_SHA512_AVX2, gnu::flatten]] void sha512CompressAvx2(u64* state, const u8* blocks, size_t count) {
    compressPairs<Avx2>(state, blocks, count);
}

[[LARK_SHA512_AVX512, gnu::flatten]] void sha512CompressAvx512(u64* state, const u8* blocks, size_t count) {
    compressPairs<Avx512>(state, blocks, count);
}

}  // namespace Halyard

#endif
