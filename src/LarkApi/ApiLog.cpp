#include "LarkApi/ApiLog.h"

#include <optional>

#include "NvCrypto/EngineBanner.h"
#include "Platform/Clock.h"
#include "Util/Format.h"
#include "Util/UProfile.h"

namespace Halyard {
namespace {

/// The log switch file as it is at this moment.
class LogSwitch {
public:
    explicit LogSwitch(const LarkApiContext& ctx) : m_workDir(ctx.szWorkDir) {
        m_file.load((m_workDir + "/_LARK_DO_LOG").c_str());
    }

    std::string level() const { return m_file.value(kSection, "LOG_LEVEL", kKeywordSize); }

    /// Today's file, the empty text for standard output, or no target at all.
    std::optional<std::string> target() const {
        const std::string type = m_file.value(kSection, "LOG_TYPE", kKeywordSize);
        if (type.starts_with("CONSOLE")) return "";
        if (!type.starts_with("FILE")) return std::nullopt;

        const std::string directory = logPath();
        const CivilTime today = platform::localFromTime(platform::now()).value_or(CivilTime{});
        return formatText("%s/lark_%02d%02d%02d.log", (directory.empty() ? m_workDir : directory).c_str(), today.year,
                          today.month, today.day);
    }

    /// Whether LOG_PATH is set but longer than a path the library takes, so that the log goes to the work directory.
    bool isLogPathRefused() const {
        std::string ignored;
        return m_file.getValue(kSection, kLogPathKey, ignored, kLogPathSize) == UProfile::kTooLong;
    }

private:
    static constexpr char kSection[] = "LOG_INFO";
    static constexpr char kLogPathKey[] = "LOG_PATH";
    static constexpr size_t kKeywordSize = 10;
    /// A buffer that holds the longest path that a handle takes, and its NUL.
    static constexpr size_t kLogPathSize = kMaxPathLength + 1;

    std::string logPath() const { return m_file.value(kSection, kLogPathKey, kLogPathSize); }

    const std::string& m_workDir;
    UProfile m_file;
};

}  // namespace

void loadLogConfig(LarkApiContext& ctx) {
    const LogSwitch logSwitch(ctx);
    const std::string level = logSwitch.level();
    ctx.ucLogLevel = logMaskOf(level);
    if (level.empty()) return;
    const std::optional<std::string> target = logSwitch.target();
    if (target && !target->empty()) {
        ctx.szProcessLogPath = *target;
        setProcessLog(ctx.ucLogLevel, *target);
    }
}

void logBanner(const LarkApiContext& ctx) {
    if (ctx.ucLogLevel == 0) return;
    const LogSwitch logSwitch(ctx);
    const std::optional<std::string> target = logSwitch.target();
    if (!target) return;
    constexpr size_t kRuleWidth = 78;
    const std::string rule = std::string(kRuleWidth, '-') + '\n';
    std::string banner = rule + formatText("                %s, %s\n", kProductBanner, engineBanner()) + rule;
    if (logSwitch.isLogPathRefused()) {
        banner += formatText("LOG_PATH가 %zu바이트보다 길어 사용하지 않습니다. 로그는 작업 디렉토리에 기록합니다.\n",
                             kMaxPathLength);
    }
    writeToLog(*target, banner);
}

LogLine openApiLogLine(const LarkApiContext& ctx, LogLevel level, const char* function, Site site) {
    const std::optional<std::string> target = LogSwitch(ctx).target();
    if (!target) return {};
    return {*target, ctx.ucLogLevel, {level, site, function, ctx.nLastError}, LogLine::Style::Api};
}

}  // namespace Halyard
