// SHA-256 and SHA-512 (FIPS 180-4, 6.2 and 6.4): one algorithm on two word sizes.

#include "CryptoCore/Words.h"
#include "CryptoCore/hash/Compression.h"
#include "Platform/CpuFeatures.h"

namespace Halyard {
namespace {

// The order is the round order: compress reads entry t in round t. SHA-256 gets its constants from
// the upper halves of the first 64 entries, so a change here reaches both hashes; entry 0,
// 0x428a2f98d728ae22, yields 0x428a2f98.
constexpr std::array<u64, 80> kSha512Constants = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817,
};

using std::rotr;

// clang-format off
inline u32 bigSigma0(u32 x) { return rotr(x, 2) ^ rotr(x, 13) ^ rotr(x, 22); }
inline u32 bigSigma1(u32 x) { return rotr(x, 6) ^ rotr(x, 11) ^ rotr(x, 25); }
// The last term is a shift, not a third rotation, so its top bits come in as zeros.
inline u32 smallSigma0(u32 x) { return rotr(x, 7) ^ rotr(x, 18) ^ (x >> 3); }
inline u32 smallSigma1(u32 x) { return rotr(x, 17) ^ rotr(x, 19) ^ (x >> 10); }

// Overloads on the word type: compress calls the same four names, and its Word picks the rotation
// counts.
inline u64 bigSigma0(u64 x) { return rotr(x, 28) ^ rotr(x, 34) ^ rotr(x, 39); }
inline u64 bigSigma1(u64 x) { return rotr(x, 14) ^ rotr(x, 18) ^ rotr(x, 41); }
inline u64 smallSigma0(u64 x) { return rotr(x, 1) ^ rotr(x, 8) ^ (x >> 7); }
inline u64 smallSigma1(u64 x) { return rotr(x, 19) ^ rotr(x, 61) ^ (x >> 6); }
// clang-format on

template <class Word, size_t Rounds>
void compress(Word* state, const u8* blocks, size_t count, const std::array<Word, Rounds>& constants) {
    // The state carries over from one block to the next, and a count of zero leaves it as it was.
    for (; count > 0; --count, blocks += Hash::kBlockLengthOf<Word>) {
        // A ring of the last 16 schedule words stands in for the full schedule of 64 or 80.
        Word w[16];
        Word a = state[0], b = state[1], c = state[2], d = state[3];
        Word e = state[4], f = state[5], g = state[6], h = state[7];
        const auto step = [&](Word input) {
            // The choice without a complement: where a bit of e is set, g ^ (f ^ g) gives f,
            // elsewhere g stays.
            const Word t1 = h + input + (g ^ (e & (f ^ g))) + bigSigma1(e);
            // The majority: where a and b agree the mask is zero and b stays; where they differ, c
            // decides, and b ^ (b ^ c) is c.
            const Word t2 = (b ^ ((a ^ b) & (b ^ c))) + bigSigma0(a);
            // The order matters: each variable is read by its successor before it is overwritten,
            // and e takes d + t1 before d takes c.
            h = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
        };
#pragma GCC unroll 16
        for (size_t t = 0; t < 16; ++t) {
            w[t] = loadBig<Word>(blocks + sizeof(Word) * t);
            step(w[t] + constants[t]);
        }
        // Works in whole groups of 16, so Rounds has to be a multiple of 16, as 64 and 80 are.
        for (size_t first = 16; first < Rounds; first += 16) {
#pragma GCC unroll 16
            for (size_t t = 0; t < 16; ++t) {
                // Before the addition w[t] still holds the word of 16 rounds ago; the others lie
                // 15, 7 and 2 rounds back. In round 19, t is 3 and the slots 4, 12 and 1 hold
                // words 4, 12 and 17, the last already replaced in this pass.
                w[t] += smallSigma0(w[(t + 1) % 16]) + w[(t + 9) % 16] + smallSigma1(w[(t + 14) % 16]);
                step(w[t] + constants[first + t]);
            }
        }
        // Adds the working variables to the state from before the block, which they started from.
        state[0] += a, state[1] += b, state[2] += c, state[3] += d;
        state[4] += e, state[5] += f, state[6] += g, state[7] += h;
    }
}

#if defined(__x86_64__)
/// The same code, with rotations that leave their operand in place.
[[gnu::target("bmi,bmi2"), gnu::flatten]] void sha512CompressBmi2(u64* state, const u8* blocks, size_t count) {
    // Flattening inlines the template here, so that its rotations are compiled for this function's
    // target.
    compress(state, blocks, count, kSha512Constants);
}
#endif

}  // namespace

constinit const std::array<u64, 80> kSha512RoundConstants = kSha512Constants;

// The same cube roots, to half the precision.
constinit const std::array<u32, 64> kSha256RoundConstants = [] {
    std::array<u32, 64> constants{};
    for (size_t t = 0; t < constants.size(); ++t) constants[t] = static_cast<u32>(kSha512Constants[t] >> 32);
    return constants;
}();

[[gnu::flatten]] void sha256Compress(u32* state, const u8* blocks, size_t count) {
#if defined(__x86_64__)
    // Asked on each call, ahead of the portable rounds, which remain the fallback.
    if (hasShaExtensions()) return sha256CompressX86(state, blocks, count);
#endif
    compress(state, blocks, count, kSha256RoundConstants);
}

[[gnu::flatten]] void sha512Compress(u64* state, const u8* blocks, size_t count) {
#if defined(__x86_64__)
    using enum platform::CpuFeature;
    // The later tests ask for subsets of these features, so the richest set has to come first: in
    // reverse order, a processor with BMI2 would stop at the scalar path.
    if (platform::cpuHas(Avx512 | Avx2 | Bmi2)) return sha512CompressAvx512(state, blocks, count);
    if (platform::cpuHas(Avx2 | Bmi2)) return sha512CompressAvx2(state, blocks, count);
    if (platform::cpuHas(Bmi2)) return sha512CompressBmi2(state, blocks, count);
#endif
    compress(state, blocks, count, kSha512Constants);
}

}  // namespace Halyard
