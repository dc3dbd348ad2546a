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

namespace {

/// A SharedAnswerBudget in force whose MAX_ANSWER_MB has not been read yet.
constexpr i64 kUnseeded = -2;
constexpr i64 kNoBudget = -1;

int configuredMaxAnswer(const LarkApiContext& ctx) {
    return ctx.nOwnMaxAnswer > 0 ? ctx.nOwnMaxAnswer : maxAnswerOf(readConfiguration(ctx));
}

}  // namespace

int getMaxAnswer(const ApiCall& call) {
    const int configured = configuredMaxAnswer(call.ctx);
    i64& shared = call.ctx.nSharedAnswerLeft;
    if (shared == kUnseeded) shared = configured;
    const int octets = shared >= 0 ? static_cast<int>(std::min<i64>(configured, shared)) : configured;
    call.as(__func__).info().print("MaxAnswer = %d", octets);
    return octets;
}

int getTimeout(const ApiCall& call) {
    const int seconds = call.ctx.nOwnTimeout > 0 ? call.ctx.nOwnTimeout : timeoutOf(readConfiguration(call.ctx));
    call.as(__func__).info().print("TimeOut = %d", seconds);
    return seconds;
}

void spendAnswer(LarkApiContext& ctx, size_t octets) {
    if (ctx.nSharedAnswerLeft < 0) return;
    ctx.nSharedAnswerLeft -=
        std::min<i64>(ctx.nSharedAnswerLeft, static_cast<i64>(std::min<size_t>(octets, ByteString::kMaxLength)));
}

SharedAnswerBudget::SharedAnswerBudget(LarkApiContext& ctx)
    : m_ctx(ctx), m_outermost(ctx.nSharedAnswerLeft == kNoBudget) {
    if (m_outermost) ctx.nSharedAnswerLeft = kUnseeded;
}

SharedAnswerBudget::~SharedAnswerBudget() {
    if (m_outermost) m_ctx.nSharedAnswerLeft = kNoBudget;
}

NetworkSettingsOf::NetworkSettingsOf(LarkApiContext& ctx, const UProfile& configuration)
    : m_ctx(ctx), m_timeout(ctx.nOwnTimeout), m_maxAnswer(ctx.nOwnMaxAnswer), m_sharedLeft(ctx.nSharedAnswerLeft) {
    ctx.nOwnTimeout = timeoutOf(configuration);
    ctx.nOwnMaxAnswer = maxAnswerOf(configuration);
    if (m_sharedLeft != kNoBudget) ctx.nSharedAnswerLeft = kUnseeded;
}

NetworkSettingsOf::~NetworkSettingsOf() {
    m_ctx.nOwnTimeout = m_timeout;
    m_ctx.nOwnMaxAnswer = m_maxAnswer;
    m_ctx.nSharedAnswerLeft = m_sharedLeft;
}

}  // namespace Halyard
