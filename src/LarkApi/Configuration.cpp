#include "LarkApi/Configuration.h"

#include <algorithm>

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

int maxAnswerOf(const UProfile& configuration) {
    constexpr i64 kOctetsPerMiB = 1 << 20;
    const int configured = leadingInt(configuration.value(kOptionSection, kMaxAnswerKey)).value_or(0);
    const i64 octets = (configured > 0 ? configured : kDefaultMaxAnswerMiB) * kOctetsPerMiB;
    return static_cast<int>(std::min<i64>(octets, ByteString::kMaxLength));
}

int getMaxAnswer(const ApiCall& call) {
    const int octets = call.ctx.nOwnMaxAnswer > 0 ? call.ctx.nOwnMaxAnswer : maxAnswerOf(readConfiguration(call.ctx));
    call.as(__func__).info().print("MaxAnswer = %d", octets);
    return octets;
}

int getTimeout(const ApiCall& call) {
    const int seconds = call.ctx.nOwnTimeout > 0 ? call.ctx.nOwnTimeout : timeoutOf(readConfiguration(call.ctx));
    call.as(__func__).info().print("TimeOut = %d", seconds);
    return seconds;
}

NetworkSettingsOf::NetworkSettingsOf(LarkApiContext& ctx, const UProfile& configuration)
    : m_ctx(ctx), m_timeout(ctx.nOwnTimeout), m_maxAnswer(ctx.nOwnMaxAnswer) {
    ctx.nOwnTimeout = timeoutOf(configuration);
    ctx.nOwnMaxAnswer = maxAnswerOf(configuration);
}

NetworkSettingsOf::~NetworkSettingsOf() {
    m_ctx.nOwnTimeout = m_timeout;
    m_ctx.nOwnMaxAnswer = m_maxAnswer;
}

}  // namespace Halyard
