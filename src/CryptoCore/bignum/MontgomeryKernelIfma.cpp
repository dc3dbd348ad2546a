// The Montgomery kernels for x86-64 processors with AVX-512 IFMA, which multiplies eight pairs of 52-bit digits at
// once. Each call takes its operands apart into such digits and puts the result together again. A digit has a 64-bit
// lane to itself, so carries can pile up until the end.

#include "CryptoCore/bignum/MontgomeryKernel.h"

#if defined(__x86_64__)

#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"  // GCC 12 misreads its own AVX-512 header
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <algorithm>
#include <array>

#define LARK_IFMA gnu::target("avx512f,avx512dq,avx512ifma")

namespace Halyard {
namespace {

constexpr size_t kLanes = 8;
constexpr size_t kDigitBits = 52;
constexpr i64 kDigitMask = (i64{1} << kDigitBits) - 1;

/// A number in `Count` vectors. Zeros follow, so that code which reads a neighbour needs no case for the last one.
template <size_t Count>
struct Vectors {
    __m512i at[Count + 2] = {};
};

/// For cutting a number of `FromBits`-bit words, shifted left by `Shift`, into the `ToBits`-bit words of one vector:
/// which lanes of two neighbouring source vectors each word draws on, and where their bits go.
template <size_t FromBits, size_t ToBits, size_t Shift>
struct Recut {
    static constexpr size_t kParts = (ToBits + FromBits - 2) / FromBits + 1;
    using Table = std::array<std::array<i64, kLanes>, kParts>;

    constexpr explicit Recut(size_t vector) : source(firstWord(vector * kLanes) / kLanes) {
        for (size_t part = 0; part < kParts; ++part) {
            for (size_t lane = 0; lane < kLanes; ++lane) {
                const size_t word = firstWord(vector * kLanes + lane) + part;
                lanes[part][lane] = static_cast<i64>(word - source * kLanes);
                leftShifts[part][lane] = static_cast<i64>(word * FromBits) - firstBit(vector * kLanes + lane);
            }
        }
    }

    static constexpr i64 firstBit(size_t index) { return static_cast<i64>(index * ToBits - Shift); }
    static constexpr size_t firstWord(size_t index) { return std::max<i64>(firstBit(index), 0) / FromBits; }

    size_t source;
    Table lanes{};
    Table leftShifts{};
};

/// Bits above `ToBits` are left in the lanes.
template <size_t FromBits, size_t ToBits, size_t Shift, size_t Vector = 0, size_t FromCount, size_t ToCount>
[[LARK_IFMA, gnu::always_inline]] inline void recut(Vectors<ToCount>& to, const Vectors<FromCount>& from) {
    static constexpr Recut<FromBits, ToBits, Shift> kPlan(Vector);
    static_assert(kPlan.firstBit((Vector + 1) * kLanes) <= static_cast<i64>((kPlan.source + 2) * kLanes * FromBits));
#pragma GCC unroll 3
    for (size_t part = 0; part < kPlan.kParts; ++part) {
        const __m512i words = _mm512_permutex2var_epi64(from.at[kPlan.source], _mm512_loadu_si512(&kPlan.lanes[part]),
                                                        from.at[kPlan.source + 1]);
        const __m512i shifts = _mm512_loadu_si512(&kPlan.leftShifts[part]);
        to.at[Vector] |= _mm512_sllv_epi64(words, shifts);  // a negative count gives zero
        if (part == 0) to.at[Vector] |= _mm512_srlv_epi64(words, -shifts);
    }
    if constexpr (Vector + 1 < ToCount) recut<FromBits, ToBits, Shift, Vector + 1>(to, from);
}

/// Given a bit for each digit that starts a carry and for each that passes one on, the digits that receive one.
u64 carriesInto(u64 starts, u64 passes) {
    return ((starts << 1) + passes) ^ passes;
}

template <size_t Width>
class Ifma {
public:
    [[LARK_IFMA]] static void multiply(Limb* result, const Limb* a, const Limb* b, MontgomeryKernel::Workspace& work) {
        Digits aDigits, bDigits, modulus, product;
        load<0>(aDigits, a);
        load<kExcessBits>(bDigits, b);
        load<0>(modulus, work.modulus);
#pragma GCC unroll 8
        for (size_t v = 0; v < kVectors; ++v) _mm512_storeu_si512(work.product + v * kLanes, bDigits.at[v]);
        work.product[kDigits] = 0;

        multiplyAndReduce(product, aDigits, work.product, modulus, work.factor);
        settleCarries(product);
        subtractIfNotBelow(product, modulus);

        Limbs limbs;
        recut<kDigitBits, kLimbBits, 0>(limbs, product);
#pragma GCC unroll 8
        for (size_t v = 0; v < Width / kLanes; ++v) _mm512_storeu_si512(result + v * kLanes, limbs.at[v]);
    }

    static void square(Limb* result, const Limb* a, MontgomeryKernel::Workspace& work) {
        multiply(result, a, a, work);
    }

private:
    static constexpr size_t kDigits = Width * kLimbBits / kDigitBits + 1;
    static constexpr size_t kVectors = (kDigits + kLanes - 1) / kLanes;
    /// Reducing by whole digits divides by this many bits more than R has; one operand is shifted up to make good.
    static constexpr size_t kExcessBits = kDigits * kDigitBits - Width * kLimbBits;

    using Limbs = Vectors<Width / kLanes>;
    using Digits = Vectors<kVectors>;

    template <size_t Shift>
    [[LARK_IFMA, gnu::always_inline]] static void load(Digits& digits, const Limb* number) {
        Limbs limbs;
#pragma GCC unroll 8
        for (size_t v = 0; v < Width / kLanes; ++v) limbs.at[v] = _mm512_loadu_si512(number + v * kLanes);
        recut<kLimbBits, kDigitBits, Shift>(digits, limbs);
#pragma GCC unroll 8
        for (size_t v = 0; v < kVectors; ++v) digits.at[v] &= kDigitMask;
    }

    /// For each digit of b: adds its multiple of a, then the multiple of m that clears the lowest digit, and drops that
    /// digit. Each round waits for the lowest digit of the one before, so `lowest` works it out ahead, in every lane.
    [[LARK_IFMA, gnu::always_inline]] static void multiplyAndReduce(Digits& sum, const Digits& a, const Limb* b,
                                                                    const Digits& m, Limb inverse) {
        const __m512i zero = _mm512_setzero_si512();
        const __m512i one = _mm512_set1_epi64(1);
        const __m512i factor = _mm512_set1_epi64(static_cast<i64>(inverse));
        const __m512i m0 = _mm512_permutexvar_epi64(zero, m.at[0]);
        const __m512i m1 = _mm512_permutexvar_epi64(one, m.at[0]);

        __m512i digit = _mm512_set1_epi64(static_cast<i64>(b[0]));
#pragma GCC unroll 8
        for (size_t v = 0; v < kVectors; ++v) sum.at[v] = _mm512_madd52lo_epu64(zero, a.at[v], digit);
        __m512i lowest = _mm512_permutexvar_epi64(zero, sum.at[0]);

        for (size_t i = 1; i <= kDigits; ++i) {
            const __m512i nextDigit = _mm512_set1_epi64(static_cast<i64>(b[i]));
            const __m512i multiple = _mm512_madd52lo_epu64(zero, lowest, factor);
            const __m512i carry = _mm512_srli_epi64(lowest + kDigitMask, kDigitBits);
            const __m512i second = _mm512_permutexvar_epi64(one, sum.at[0]);

            Digits arriving;  // already one place down
#pragma GCC unroll 8
            for (size_t v = 0; v < kVectors; ++v) {
                arriving.at[v] = _mm512_madd52lo_epu64(_mm512_madd52hi_epu64(zero, a.at[v], digit), a.at[v], nextDigit);
                sum.at[v] = _mm512_madd52lo_epu64(sum.at[v], m.at[v], multiple);
            }
            lowest = _mm512_madd52lo_epu64(_mm512_permutexvar_epi64(zero, arriving.at[0]), m1, multiple) +
                     _mm512_madd52hi_epu64(carry, m0, multiple) + second;
#pragma GCC unroll 8
            for (size_t v = 0; v < kVectors; ++v) {
                sum.at[v] = _mm512_alignr_epi64(sum.at[v + 1], sum.at[v], 1) +
                            _mm512_madd52hi_epu64(arriving.at[v], m.at[v], multiple);
            }
            digit = nextDigit;
        }
        sum.at[0] = _mm512_mask_mov_epi64(sum.at[0], 1, lowest);
    }

    /// Adds `step` to each digit whose bit is set in `chosen`, modulo 2^52.
    [[LARK_IFMA, gnu::always_inline]] static void stepDigits(Digits& x, u64 chosen, i64 step) {
#pragma GCC unroll 8
        for (size_t v = 0; v < kVectors; ++v) {
            const auto lanes = static_cast<__mmask8>(chosen >> v * kLanes);
            x.at[v] = _mm512_mask_add_epi64(x.at[v], lanes, x.at[v], _mm512_set1_epi64(step)) & kDigitMask;
        }
    }

    [[LARK_IFMA, gnu::always_inline]] static void settleCarries(Digits& x) {
        const __m512i full = _mm512_set1_epi64(kDigitMask);
        __m512i carriesBelow = _mm512_setzero_si512();
        u64 overfull = 0, justFull = 0;
#pragma GCC unroll 8
        for (size_t v = 0; v < kVectors; ++v) {
            const __m512i carries = _mm512_srli_epi64(x.at[v], kDigitBits);
            x.at[v] = (x.at[v] & full) + _mm512_alignr_epi64(carries, carriesBelow, kLanes - 1);
            carriesBelow = carries;
            overfull |= u64{_mm512_cmpgt_epu64_mask(x.at[v], full)} << v * kLanes;
            justFull |= u64{_mm512_cmpeq_epu64_mask(x.at[v], full)} << v * kLanes;
        }
        stepDigits(x, carriesInto(overfull, justFull), 1);
    }

    [[LARK_IFMA, gnu::always_inline]] static void subtractIfNotBelow(Digits& x, const Digits& m) {
        u64 less = 0, equal = 0;
#pragma GCC unroll 8
        for (size_t v = 0; v < kVectors; ++v) {
            less |= u64{_mm512_cmplt_epu64_mask(x.at[v], m.at[v])} << v * kLanes;
            equal |= u64{_mm512_cmpeq_epu64_mask(x.at[v], m.at[v])} << v * kLanes;
        }
        const u64 borrows = carriesInto(less, equal);
        const Limb notBelow = ~maskFromBit(borrows >> kVectors * kLanes);
#pragma GCC unroll 8
        for (size_t v = 0; v < kVectors; ++v) x.at[v] -= m.at[v] & static_cast<i64>(notBelow);
        stepDigits(x, borrows & notBelow, -1);
    }
};

}  // namespace

std::optional<MontgomeryKernel> MontgomeryKernel::withIfma(size_t limbCount) {
    if (limbCount <= 8 || limbCount > 32) return std::nullopt;
    if (limbCount <= 16) return MontgomeryKernel{16, Ifma<16>::multiply, Ifma<16>::square};
    return MontgomeryKernel{32, Ifma<32>::multiply, Ifma<32>::square};
}

}  // namespace Halyard

#endif
