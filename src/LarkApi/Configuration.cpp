#include "LarkApi/Configuration.h"

#include "Util/Format.h"

namespace Halyard {

UProfile readConfiguration(const LarkApiContext& ctx) {
    UProfile configuration;
    if (!ctx.szConfFile.empty()) configuration.load(ctx.szConfFile.c_str());
    return configuration;
}

int timeoutOf(const UProfile& configuration) {
    const int configured = leadingInt(configuration.value(kOptionSection, kTimeoutKey)).value_or(0);
    return configured > 0 ? configured : kDefaultTimeoutSeconds;
}

int getTimeout(const ApiCall& call) {
    const int seconds = timeoutOf(readConfiguration(call.ctx));
    call.as(__func__).info().print("TimeOut = %d", seconds);
    return seconds;
}

}  // namespace Halyard
