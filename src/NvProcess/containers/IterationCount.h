#pragma once

#include <limits>

#include "ASN1/ASN1Integer.h"

namespace Halyard {

/// A file names its own iteration count, so without a limit it could keep a caller busy for hours.
constexpr int kMaxIterationCount = 10'000'000;

/// A format that takes the count.
constexpr char kBadIterationCount[] = "The iteration count(%d) is out of range.";

/// The count in a file; one too large for an int stays too large.
inline int iterationCountOf(const ASN1Integer& count) {
    const bool huge = !count.fitsInt() && !count.getValue().empty() && !count.isNegative();
    return huge ? std::numeric_limits<int>::max() : count.getIntValue();
}

}  // namespace Halyard
