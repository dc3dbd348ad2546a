#include "LarkApi/Configuration.h"

#include "Util/Format.h"

namespace Halyard {

UProfile readConfiguration(const LarkApiContext& ctx) {
    UProfile configuration;
    if (!ctx.szConfFile.empty()) configuration.load(ctx.szConfFile.c_str());
    return configuration;
}

int getTimeout(const ApiCall& call) {
    const int configured = leadingInt(readConfiguration(call.ctx).value(kOptionSection, kTimeoutKey)).value_or(0);
    const int seconds = configured > 0 ? configured : kDefaultTimeoutSeconds;
    call.as(__func__).info().print("TimeOut = %d", seconds);
    return seconds;
}

}  // namespace Halyard
