#pragma once

#include <gtest/gtest.h>

#include "Platform/CpuFeatures.h"

namespace Halyard::test {

/// Runs the checks with all that this processor offers, then on the portable code.
void onEveryCpuPath(const auto& checks) {
    {
        SCOPED_TRACE("with the processor's extensions");
        checks();
    }
    SCOPED_TRACE("portable code");
    const platform::ScopedCpuFeatureMask portable;
    checks();
}

}  // namespace Halyard::test
