#pragma once

#include <atomic>

#include "Platform/Types.h"

namespace Halyard::platform {

/// Instruction-set extensions of x86-64, to be combined with |. Other processors have none of them.
enum class CpuFeature : u32 {
    None = 0,
    Ssse3 = 1U << 0,
    Sse41 = 1U << 1,
    AesNi = 1U << 2,
    Pclmul = 1U << 3,
    Sha = 1U << 4,
    Bmi2 = 1U << 5,  ///< with BMI1
    Adx = 1U << 6,
    Avx = 1U << 7,
    Avx2 = 1U << 8,
    Gfni = 1U << 9,
    Vaes = 1U << 10,
    Vpclmul = 1U << 11,
    Avx512 = 1U << 12,  ///< F, DQ, BW and VL together
    Avx512Ifma = 1U << 13,
    Avx512Vbmi = 1U << 14,
    All = (1U << 15) - 1,
};

constexpr CpuFeature operator|(CpuFeature a, CpuFeature b) {
    return static_cast<CpuFeature>(static_cast<u32>(a) | static_cast<u32>(b));
}

namespace detail {

/// The bits of the features in use. 0 until the first query, which also sets a bit that is no feature.
inline constinit std::atomic<u32> g_cpuFeatures{0};
u32 detectCpuFeatures();

inline u32 cpuFeatures() {
    const u32 features = g_cpuFeatures.load(std::memory_order_relaxed);
    return features != 0 ? features : detectCpuFeatures();
}

}  // namespace detail

/// Whether the processor and the operating system support all of `features`. Costs one load, so ask at every use:
/// an answer that is kept escapes ScopedCpuFeatureMask.
inline bool cpuHas(CpuFeature features) {
    const auto wanted = static_cast<u32>(features);
    return (detail::cpuFeatures() & wanted) == wanted;
}

/// Hides features from the whole process while it lives, by default all, so that tests reach the portable code.
class ScopedCpuFeatureMask {
public:
    explicit ScopedCpuFeatureMask(CpuFeature hidden = CpuFeature::All) : m_previous(detail::cpuFeatures()) {
        detail::g_cpuFeatures = m_previous & ~static_cast<u32>(hidden);
    }
    ScopedCpuFeatureMask(const ScopedCpuFeatureMask&) = delete;
    ScopedCpuFeatureMask& operator=(const ScopedCpuFeatureMask&) = delete;
    ~ScopedCpuFeatureMask() { detail::g_cpuFeatures = m_previous; }

private:
    u32 m_previous;
};

}  // namespace Halyard::platform
