#pragma once

#include "LarkApi/ApiCall.h"
#include "Util/UProfile.h"

namespace Halyard {

/// Where a configuration file sets the time-out of network exchanges, in seconds.
inline constexpr char kOptionSection[] = "LARK_OPTION";
inline constexpr char kTimeoutKey[] = "TIME_OUT";
inline constexpr int kDefaultTimeoutSeconds = 10;

/// Where it bounds one answer of a directory, HTTP or LDAP, in MiB. The default holds the largest CRLs in use, and
/// reading an answer takes at most three times its size in memory.
inline constexpr char kMaxAnswerKey[] = "MAX_ANSWER_MB";
inline constexpr int kDefaultMaxAnswerMiB = 64;

/// The handle's configuration file as it is now. Without one, every look-up fails.
UProfile readConfiguration(const LarkApiContext& ctx);

/// The time-out of a network exchange in seconds that a configuration sets: kTimeoutKey of kOptionSection when that is
/// positive, else kDefaultTimeoutSeconds.
int timeoutOf(const UProfile& configuration);

/// timeoutOf the handle's configuration file, or of the one a NetworkSettingsOf stands for, logged.
int getTimeout(const ApiCall& call);

/// The longest answer of a directory in octets: kMaxAnswerKey of kOptionSection when that is positive, else
/// kDefaultMaxAnswerMiB; never more than a byte string holds.
int maxAnswerOf(const UProfile& configuration);
/// maxAnswerOf the handle's configuration file, or of the one a NetworkSettingsOf stands for, logged.
int getMaxAnswer(const ApiCall& call);

/// Counts what a fetch delivers against the SharedAnswerBudget (ApiCall.h), where one is in force.
void spendAnswer(LarkApiContext& ctx, size_t octets);

/// While it lives, every fetch of the handle (getTimeout, getMaxAnswer) follows this configuration, defaults included
/// where it sets nothing, and not the handle's; its answers count against one MAX_ANSWER_MB of this configuration of
/// their own, in place of what is left of the handle's.
class NetworkSettingsOf {
public:
    NetworkSettingsOf(LarkApiContext& ctx, const UProfile& configuration);
    NetworkSettingsOf(const NetworkSettingsOf&) = delete;
    NetworkSettingsOf& operator=(const NetworkSettingsOf&) = delete;
    ~NetworkSettingsOf();

private:
    LarkApiContext& m_ctx;
    int m_timeout;
    int m_maxAnswer;
    i64 m_sharedLeft;
};

}  // namespace Halyard
