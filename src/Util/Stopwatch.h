#pragma once

#include "Platform/Clock.h"

namespace Halyard {

/// The time that a step took, for the log.
class Stopwatch {
public:
    /// Since the stopwatch was made, to the millisecond.
    double seconds() const {
        const i64 milliseconds = (platform::monotonicNanoseconds() - m_start) / 1'000'000;
        return static_cast<double>(milliseconds) / 1000.0;
    }

private:
    i64 m_start = platform::monotonicNanoseconds();
};

}  // namespace Halyard
