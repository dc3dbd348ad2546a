// The Montgomery kernels for x86-64 processors with MULX, ADCX and ADOX, which keep two carry chains going at once.
// The method is that of the portable kernel. Every row is unrolled by the assembler, since a loop counter would
// disturb the carries, and the compiler allots all registers, so the code suits any calling convention.

#include "CryptoCore/bignum/MontgomeryKernel.h"

#if defined(__x86_64__)

#include <utility>

namespace Halyard {
namespace {

using Workspace = MontgomeryKernel::Workspace;

enum class Row { Set, Add };

/// row = a * factor or row += a * factor, over `Count` limbs; returns the limb carried out, and leaves the new second
/// limb of the row in `second` too, which spares a reduction the wait for it to reach memory.
template <Row Kind, size_t Count>
[[gnu::always_inline]] inline Limb multiplyRow(Limb* row, const Limb* a, Limb factor, Limb& second) {
    Limb low, evenHigh, oddHigh;
    asm volatile(R"(
        .macro lark_limb previousHigh, high
            mulx .Loffset(%[a]), %[low], \high
            adcx \previousHigh, %[low]
            .if %c[adding]
                adox .Loffset(%[row]), %[low]
            .endif
            mov %[low], .Loffset(%[row])
            .if .Loffset == 8
                mov %[low], %[second]
            .endif
            .set .Loffset, .Loffset + 8
        .endm
        .set .Loffset, 0
        .if %c[count] & 1
            xor %k[even], %k[even]
            lark_limb %[even], %[odd]
        .else
            xor %k[odd], %k[odd]
        .endif
        .rept %c[count] >> 1
            lark_limb %[odd], %[even]
            lark_limb %[even], %[odd]
        .endr
        .purgem lark_limb
        mov $0, %k[low]
        adcx %[low], %[odd]
        adox %[low], %[odd])"
                 : [low] "=&r"(low), [even] "=&r"(evenHigh), [odd] "=&r"(oddHigh), [second] "=&r"(second)
                 : [row] "r"(row), [a] "r"(a), "d"(factor), [count] "i"(Count), [adding] "i"(Kind == Row::Add ? 1 : 0)
                 : "cc", "memory");
    return oddHigh;
}

/// product = 2 * product + the squares of the limbs of a.
template <size_t Width>
[[gnu::always_inline]] inline void doubleAndAddSquares(Limb* product, const Limb* a) {
    Limb low, high, limb;
    asm volatile(R"(
        xor %k[limb], %k[limb]
        .set .Loffset, 0
        .rept %c[width]
            mov .Loffset(%[a]), %%rdx
            mulx %%rdx, %[low], %[high]
            mov 2 * .Loffset(%[product]), %[limb]
            adcx %[limb], %[limb]
            adox %[limb], %[low]
            mov %[low], 2 * .Loffset(%[product])
            mov 2 * .Loffset + 8(%[product]), %[limb]
            adcx %[limb], %[limb]
            adox %[limb], %[high]
            mov %[high], 2 * .Loffset + 8(%[product])
            .set .Loffset, .Loffset + 8
        .endr)"
                 : [low] "=&r"(low), [high] "=&r"(high), [limb] "=&r"(limb)
                 : [product] "r"(product), [a] "r"(a), [width] "i"(Width)
                 : "rdx", "cc", "memory");
}

/// result = the sum of the two halves of `product`, less the modulus unless that would be negative.
template <size_t Width>
[[gnu::always_inline]] inline void addHalves(Limb* result, Limb* product, const Limb* modulus) {
    Limb sum, difference;
    asm volatile(R"(
        xor %k[sum], %k[sum]
        stc                             # sum - m is sum + ~m + 1
        .set .Loffset, 0
        .rept %c[width]
            mov .Loffset(%[product]), %[sum]
            adox 8 * %c[width] + .Loffset(%[product]), %[sum]
            mov %[sum], .Loffset(%[product])
            mov .Loffset(%[modulus]), %[difference]
            not %[difference]
            adcx %[sum], %[difference]
            mov %[difference], 8 * %c[width] + .Loffset(%[product])
            .set .Loffset, .Loffset + 8
        .endr
        seto %b[sum]                    # either carry says that the sum has reached m
        adc $0, %b[sum]
        .set .Loffset, 0
        .rept %c[width]
            mov .Loffset(%[product]), %[sum]
            cmovnz 8 * %c[width] + .Loffset(%[product]), %[sum]
            mov %[sum], .Loffset(%[result])
            .set .Loffset, .Loffset + 8
        .endr)"
                 : [sum] "=&r"(sum), [difference] "=&r"(difference)
                 : [result] "r"(result), [product] "r"(product), [modulus] "r"(modulus), [width] "i"(Width)
                 : "cc", "memory");
}

template <size_t Width>
[[gnu::noinline]] void reduce(Limb* result, Workspace& work) {
    const Limb* modulus = work.modulus;
    const Limb factor = work.factor;
    Limb next = work.product[0];
    for (Limb* row = work.product; row != work.product + Width; ++row) {
        *row = multiplyRow<Row::Add, Width>(row, modulus, next * factor, next);
    }
    addHalves<Width>(result, work.product, modulus);
}

template <size_t Width>
void multiplyUnrolled(Limb* result, const Limb* a, const Limb* b, Workspace& work) {
    Limb* product = work.product;
    Limb second;
    product[Width] = multiplyRow<Row::Set, Width>(product, a, b[0], second);
    for (size_t i = 1; i < Width; ++i) product[i + Width] = multiplyRow<Row::Add, Width>(product + i, a, b[i], second);
    reduce<Width>(result, work);
}

/// Limb `I` times the limbs above it.
template <size_t Width, size_t I>
[[gnu::always_inline]] inline void addCrossProducts(Limb* product, const Limb* a) {
    constexpr Row kKind = I == 0 ? Row::Set : Row::Add;
    Limb second;
    product[I + Width] = multiplyRow<kKind, Width - I - 1>(product + 2 * I + 1, a + I + 1, a[I], second);
}

template <size_t Width, size_t... I>
void squareUnrolled(Limb* result, const Limb* a, Workspace& work) {
    work.product[0] = 0;
    (addCrossProducts<Width, I>(work.product, a), ...);
    doubleAndAddSquares<Width>(work.product, a);
    reduce<Width>(result, work);
}

template <size_t... I>
constexpr MontgomeryKernel kernelWithRows(std::index_sequence<I...>) {
    return {sizeof...(I), multiplyUnrolled<sizeof...(I)>, squareUnrolled<sizeof...(I), I...>};
}

template <size_t Width>
constexpr MontgomeryKernel kKernel = kernelWithRows(std::make_index_sequence<Width>());

}  // namespace

MontgomeryKernel MontgomeryKernel::withMulxAdx(size_t limbCount) {
    for (const MontgomeryKernel& kernel : {kKernel<4>, kKernel<8>, kKernel<16>, kKernel<24>, kKernel<32>}) {
        if (limbCount <= kernel.width) return kernel;
    }
    return kKernel<kMaxWidth>;
}

}  // namespace Halyard

#endif
