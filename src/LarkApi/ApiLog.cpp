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

        const std::string directory = m_file.value(kSection, "LOG_PATH", kDirectorySize);
        const CivilTime today = platform::localFromTime(platform::now()).value_or(CivilTime{});
        std::string file = formatText("%s/lark_%02d%02d%02d.log", (directory.empty() ? m_workDir : directory).c_str(),
                                      today.year, today.month, today.day);
        if (file.size() > kMaxPathLength) return std::nullopt;
        return file;
    }

private:
    static constexpr char kSection[] = "LOG_INFO";
    static constexpr size_t kKeywordSize = 10;
    static constexpr size_t kDirectorySize = 128;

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
    if (target && !target->empty()) setProcessLog(ctx.ucLogLevel, *target);
}

void logBanner(const LarkApiContext& ctx) {
    const std::optional<std::string> target = ctx.ucLogLevel != 0 ? LogSwitch(ctx).target() : std::nullopt;
    if (!target) return;
    constexpr size_t kRuleWidth = 78;
    const std::string rule = std::string(kRuleWidth, '-') + '\n';
    writeToLog(*target, rule + formatText("                %s, %s\n", kProductBanner, engineBanner()) + rule);
}

LogLine openApiLogLine(const LarkApiContext& ctx, LogLevel level, const char* function, Site site) {
    const std::optional<std::string> target = LogSwitch(ctx).target();
    if (!target) return {};
    return {*target, ctx.ucLogLevel, {level, site, function, ctx.nLastError}, LogLine::Style::Api};
}

}  // namespace Halyard
