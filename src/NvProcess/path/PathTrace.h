#pragma once

#include "Util/Log.h"

namespace Halyard {

/// One step of the validator, as an INFO line of the process-wide log. A part of a method names that method.
inline void traceStep(const char* text, const char* method = nullptr, Site site = {}) {
    processLog(LogLevel::Info, method, site).print("%s", text);
}

/// Closes a step, and passes its outcome on.
inline bool traceOutcome(bool passed, const char* method = nullptr, Site site = {}) {
    traceStep(passed ? "  +- 성공 ..." : "  +- 실패 ...", method, site);
    return passed;
}

}  // namespace Halyard
