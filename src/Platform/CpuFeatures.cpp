/*
 * Asks the processor which instruction-set extensions can be used and keeps the answer as bits in
 * g_cpuFeatures. A feature that needs wide registers counts only when the operating system saves
 * them too, and on processors other than x86-64 none is reported.
 */
#include "Platform/CpuFeatures.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace Halyard::platform {
namespace {

// Keeps the stored word from being 0, which means not yet queried, even where no feature is found
// or a ScopedCpuFeatureMask hides them all.
constexpr u32 kDetected = 1U << 31;

#if defined(__x86_64__)

struct CpuidLeaf {
    // A leaf that the processor lacks leaves the registers at their initial 0, so its features
    // read as absent.
    explicit CpuidLeaf(u32 leaf) { __get_cpuid_count(leaf, 0, &eax, &ebx, &ecx, &edx); }

    u32 eax = 0, ebx = 0, ecx = 0, edx = 0;
};

/// XCR0: the registers that the operating system saves when it switches threads.
u32 savedRegisters() {
    u32 low = 0;
    asm volatile("xgetbv" : "=a"(low) : "c"(0) : "edx");
    return low;
}

bool hasAll(u32 bits, u32 wanted) {
    return (bits & wanted) == wanted;
}

u32 queryProcessor() {
    constexpr u32 kYmmState = 0x06;
    constexpr u32 kZmmState = 0xE6;
    const CpuidLeaf basic(1);
    const CpuidLeaf extended(7);
    // xgetbv is an invalid instruction until the system has enabled it, which OSXSAVE tells, so
    // that bit is tested first.
    const u32 saved = hasAll(basic.ecx, bit_OSXSAVE) ? savedRegisters() : 0;
    const bool avx = hasAll(saved, kYmmState) && hasAll(basic.ecx, bit_AVX);
    const bool avx512 =
        hasAll(saved, kZmmState) && hasAll(extended.ebx, bit_AVX512F | bit_AVX512DQ | bit_AVX512BW | bit_AVX512VL);

    const auto when = [](bool present, CpuFeature feature) { return present ? feature : CpuFeature::None; };
    return static_cast<u32>(
        when(hasAll(basic.ecx, bit_SSSE3), CpuFeature::Ssse3) | when(hasAll(basic.ecx, bit_SSE4_1), CpuFeature::Sse41) |
        when(hasAll(basic.ecx, bit_AES), CpuFeature::AesNi) | when(hasAll(basic.ecx, bit_PCLMUL), CpuFeature::Pclmul) |
        when(hasAll(extended.ebx, bit_SHA), CpuFeature::Sha) |
        when(hasAll(extended.ebx, bit_BMI | bit_BMI2), CpuFeature::Bmi2) |
        when(hasAll(extended.ebx, bit_ADX), CpuFeature::Adx) | when(hasAll(extended.ecx, bit_GFNI), CpuFeature::Gfni) |
        when(avx, CpuFeature::Avx) | when(avx && hasAll(extended.ebx, bit_AVX2), CpuFeature::Avx2) |
        when(avx && hasAll(extended.ecx, bit_VAES), CpuFeature::Vaes) |
        when(avx && hasAll(extended.ecx, bit_VPCLMULQDQ), CpuFeature::Vpclmul) | when(avx512, CpuFeature::Avx512) |
        when(avx512 && hasAll(extended.ebx, bit_AVX512IFMA), CpuFeature::Avx512Ifma) |
        when(avx512 && hasAll(extended.ecx, bit_AVX512VBMI), CpuFeature::Avx512Vbmi));
}

#else

u32 queryProcessor() {
    return 0;
}

#endif

}  // namespace

u32 detail::detectCpuFeatures() {
    const u32 features = queryProcessor() | kDetected;
    // Threads that meet here store the same bits, and no other data is published with them, so
    // relaxed order is enough.
    g_cpuFeatures.store(features, std::memory_order_relaxed);
    return features;
}

}  // namespace Halyard::platform
