#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Util/ByteString.h"

namespace Halyard {

/// Reads values from an INI-style file. Names are case-sensitive and there are no comments. A "[section]" and a key
/// both start their line; a blank or '=' follows the key; the value is the rest of the line after '=', trimmed.
class UProfile {
public:
    enum FileResult : int { kNoFile = 1, kPathTooLong = 2, kDirectoryTooLong = 3 };
    enum ValueResult : int { kUnreadable = 1, kNoSection = 2, kNoKey = 3, kNoEquals = 4, kTooLong = 6, kEmpty = 7 };

    static constexpr size_t kAnySize = SIZE_MAX;

    /// Names a file that every look-up reads afresh. 0 or a FileResult.
    int setFile(const char* path);
    /// Like setFile, but reads the file now and answers all look-ups from that one reading.
    int load(const char* path);

    /// 0 or a ValueResult; `out` is written on success only. `size` is that of a buffer which has to hold the value,
    /// its trailing white space and a NUL.
    int getValue(std::string_view section, std::string_view key, std::string& out, size_t size = kAnySize) const;
    /// getValue for callers to whom every failure means "not set": the value, or the empty text.
    std::string value(std::string_view section, std::string_view key, size_t size = kAnySize) const;

private:
    ByteString readFile() const;

    std::string m_path;
    std::optional<ByteString> m_loaded;
};

}  // namespace Halyard
