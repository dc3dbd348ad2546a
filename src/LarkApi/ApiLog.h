#pragma once

#include "LarkApi/LarkApiContext.h"
#include "Util/Log.h"

// The log of a handle. The file _LARK_DO_LOG in the work directory turns it on: its level is read once, its target
// for every line.

namespace Halyard {

constexpr char kProductBanner[] = "Larkspur V3.4.2.19";

/// Sets the handle's level, and points the process-wide log at the same file.
void loadLogConfig(LarkApiContext& ctx);
void logBanner(const LarkApiContext& ctx);

/// For a level that the handle has on.
LogLine openApiLogLine(const LarkApiContext& ctx, LogLevel level, const char* function, Site site);

}  // namespace Halyard
