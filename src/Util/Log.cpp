#include "Util/Log.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "Platform/Clock.h"
#include "Platform/File.h"
#include "Platform/Process.h"
#include "Util/ByteString.h"
#include "Util/Format.h"
#include "Util/Text.h"

namespace Halyard {
namespace {

struct LevelRow {
    LogLevel level;
    const char* name;
    u8 mask;  // the levels that choosing this one turns on
};

constexpr LevelRow kLevels[] = {
    {LogLevel::Debug, "DEBUG", 0x3F}, {LogLevel::Info, "INFO", 0x1F},   {LogLevel::Warn, "WARN", 0x0E},
    {LogLevel::Error, "ERROR", 0x06}, {LogLevel::Fatal, "FATAL", 0x02}, {LogLevel::Exam, "EXAM", 0x01},
};

constexpr size_t kBytesPerDumpLine = 64;

std::atomic<u8> g_logLevelMask;
platform::ForkLock g_logPathLock;
std::string g_logPath;

// A fork finds the path whole: the child may log at once.
[[maybe_unused]] const bool g_logPathWaited =
    (platform::waitAcrossFork(platform::ForkRank::LogPath, g_logPathLock), true);

const char* nameOf(LogLevel level) {
    for (const LevelRow& row : kLevels) {
        if (row.level == level) return row.name;
    }
    return "";
}

std::string prefixOf(const LogLine::Origin& origin, LogLevel shownLevel) {
    const CivilTime now = platform::localFromTime(platform::now()).value_or(CivilTime{});
    std::string prefix =
        formatText("[%04d-%02d-%02d %02d:%02d:%02d][%x:%x][%s][%s:%d][%s]", now.year, now.month, now.day, now.hour,
                   now.minute, now.second, platform::processId(), platform::threadId(), nameOf(shownLevel),
                   origin.site.fileName(), origin.site.line, origin.function ? origin.function : "NULL");
    if (origin.status != 0) prefix += formatText("[%d]", origin.status);
    return prefix + ' ';
}

}  // namespace

u8 logMaskOf(std::string_view keyword) {
    for (const LevelRow& row : kLevels) {
        if (keyword.starts_with(row.name)) return row.mask;
    }
    return 0;
}

LogLine::LogLine(std::string path, u8 mask, const Origin& origin, Style style)
    : m_on(true), m_style(style), m_path(std::move(path)) {
    if (mask == static_cast<u8>(LogLevel::Exam)) return;
    m_prefix = prefixOf(origin, style == Style::Api && origin.level == LogLevel::Exam ? LogLevel::Info : origin.level);
}

void LogLine::print(const char* pattern, ...) const {
    if (!m_on) return;
    va_list arguments;
    va_start(arguments, pattern);
    const std::string message = formatTextV(pattern, arguments);
    va_end(arguments);
    write(escapeControls(message));
}

void LogLine::writeBytes(std::string_view label, size_t size, ByteView shown) const {
    // The text of a dump is more than three times the size of its bytes, which may be a CRL of many megabytes: it
    // goes out in pieces of whole lines, so that logging an object costs little memory besides the object.
    constexpr size_t kPieceSize = 64 << 10;
    std::string message = m_prefix + escapeControls(label);
    if (size == 0) {
        message += m_style == Style::Api ? " = EMPTY" : " (0)\n";
    } else {
        message += formatText(" (%zu)", size);
    }
    for (; !shown.empty(); shown = shown.from(kBytesPerDumpLine)) {
        message += "\n    ";
        message += ByteString(shown.first(kBytesPerDumpLine)).toHexDump(0, 0).text();
        if (message.size() >= kPieceSize) writeToLog(m_path, std::exchange(message, {}));
    }
    message += '\n';
    writeToLog(m_path, message);
}

void LogLine::write(std::string_view message) const {
    writeToLog(m_path, ByteString::concat({m_prefix, message, "\n"}).text());
}

void writeToLog(const std::string& path, std::string_view text) {
    if (path.empty()) {
        platform::writeToConsole(text);
    } else {
        // A missing log folder is made, as the cache folders are.
        platform::appendToFile(path.c_str(), text, platform::Folders::Made);
    }
}

namespace {

thread_local const HandleLogScope* t_handleLog = nullptr;

}  // namespace

HandleLogScope::HandleLogScope(u8 mask, const std::string& path) : m_mask(mask), m_path(path), m_outer(t_handleLog) {
    t_handleLog = this;
}

HandleLogScope::~HandleLogScope() {
    t_handleLog = m_outer;
}

const HandleLogScope* HandleLogScope::current() {
    return t_handleLog;
}

std::string foreignText(std::string_view text) {
    return escapeControls(text, TextForm::Utf8);
}

LogLine processLog(LogLevel level, const char* function, Site site) {
    if (const HandleLogScope* own = t_handleLog) {
        if (!isEnabled(level, own->mask())) return {};
        return {
            own->path(), own->mask(), {level, site, function ? function : site.function, 0}, LogLine::Style::Process};
    }
    if (!isEnabled(level, g_logLevelMask.load())) return {};
    // The mask and the path change together.
    const std::lock_guard lock(g_logPathLock);
    const u8 mask = g_logLevelMask.load();
    if (!isEnabled(level, mask)) return {};
    return {g_logPath, mask, {level, site, function ? function : site.function, 0}, LogLine::Style::Process};
}

void setProcessLog(u8 mask, std::string path) {
    const std::lock_guard lock(g_logPathLock);
    g_logPath = std::move(path);
    g_logLevelMask = mask;
}

}  // namespace Halyard
