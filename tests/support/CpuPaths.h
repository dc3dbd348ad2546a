#pragma once

#include <gtest/gtest.h>

#include "Platform/CpuFeatures.h"

namespace Halyard::test {

/// Runs the checks with all that this processor offers, then without AVX-512, then without AVX2 either, then on the
/// portable code.
void onEveryCpuPath(const auto& checks) {
    using enum platform::CpuFeature;
    for (const auto& [path, hidden] : {std::pair("with the processor's extensions", None),
                                       {"without AVX-512", Avx512},
                                       {"without AVX2 or AVX-512", Avx512 | Avx2},
                                       {"portable code", All}}) {
        SCOPED_TRACE(path);
        const platform::ScopedCpuFeatureMask mask(hidden);
        checks();
    }
}

}  // namespace Halyard::test
