#include "Util/UProfile.h"

#include <algorithm>

#include "Platform/File.h"
#include "Util/Log.h"
#include "Util/WholeFile.h"

namespace Halyard {
namespace {

constexpr size_t kNowhere = std::string_view::npos;

/// Removes the first line from `text` and returns it without its line feed.
std::string_view takeLine(std::string_view& text) {
    const std::string_view line = text.substr(0, text.find('\n'));
    text.remove_prefix(std::min(line.size() + 1, text.size()));
    return line;
}

/// Moves `text` past the header line of a section.
bool enterSection(std::string_view& text, std::string_view section) {
    const std::string header = '[' + std::string(section) + ']';
    while (!text.empty()) {
        if (takeLine(text).starts_with(header)) return true;
    }
    return false;
}

/// What follows the key on its line.
std::optional<std::string_view> findKey(std::string_view section, std::string_view key) {
    while (!section.empty() && section.front() != '[') {
        const std::string_view line = takeLine(section);
        if (!line.starts_with(key)) continue;
        const std::string_view rest = line.substr(key.size());
        if (rest.starts_with(' ') || rest.starts_with('=')) return rest;
    }
    return std::nullopt;
}

}  // namespace

int UProfile::setFile(const char* path) {
    m_path.clear();
    m_loaded.reset();
    const std::string_view name = ByteView(path).text();
    if (name.empty() || !platform::fileExists(path)) return kNoFile;
    m_path = name;
    return 0;
}

int UProfile::load(const char* path) {
    const int result = setFile(path);
    m_loaded = readFile();
    return result;
}

int UProfile::getValue(std::string_view section, std::string_view key, std::string& out, size_t size) const {
    const ByteString fresh = m_loaded ? ByteString() : readFile();
    std::string_view text = m_loaded ? m_loaded->text() : fresh.text();
    if (text.empty()) return kUnreadable;
    if (!enterSection(text, section)) return kNoSection;
    const std::optional<std::string_view> line = findKey(text, key);
    if (!line) return kNoKey;
    const size_t equals = line->find('=');
    if (equals == kNowhere) return kNoEquals;

    // The value is what stands between '=' and the end of the line, without the blanks and the CR around it: only
    // that counts against the limit.
    const size_t last = line->find_last_not_of(" \t\r");
    if (last == equals) return kEmpty;
    const size_t first = line->find_first_not_of(" \t", equals + 1);
    if (last + 1 - first >= size) return kTooLong;
    out = line->substr(first, last + 1 - first);
    return 0;
}

std::string UProfile::value(std::string_view section, std::string_view key, size_t size) const {
    std::string found;
    getValue(section, key, found, size);
    return found;
}

ByteString UProfile::readFile() const {
    ByteString contents;
    if (m_path.empty()) return contents;
    if (readTrustedFile(m_path.c_str(), contents, kMaxFileSize) == kFileTooLarge) {
        processLog(LogLevel::Error)
            .print("설정 파일이 %llu바이트보다 커서 사용하지 않습니다. (%s)",
                   static_cast<unsigned long long>(kMaxFileSize), m_path.c_str());
    }
    return contents;
}

}  // namespace Halyard
