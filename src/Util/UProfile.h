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
    enum FileResult : int { kNoFile = 1 };
    enum ValueResult : int { kUnreadable = 1, kNoSection = 2, kNoKey = 3, kNoEquals = 4, kTooLong = 6, kEmpty = 7 };

    static constexpr size_t kAnySize = SIZE_MAX;
    /// The largest settings file that is read, refused before reading: a larger one counts as empty, with a line in
    /// the log.
    static constexpr u64 kMaxFileSize = u64{1} << 20;

    /// Names a file that every look-up reads afresh. 0 or a FileResult. A path of any length is taken: the calls that
    /// take a path from outside bound it, and a reader never narrows that bound. The file is read as a cache file is:
    /// only a regular file of the caller's or root's, reached through no link that another user could change, counts;
    /// any other reads as empty.
    int setFile(const char* path);
    /// Like setFile, but reads the file now and answers all look-ups from that one reading.
    int load(const char* path);

    /// 0 or a ValueResult; `out` is written on success only. The value is the text between '=' and the end of the
    /// line, the blanks and the CR around it trimmed; `size` is that of a buffer which has to hold it and a NUL.
    int getValue(std::string_view section, std::string_view key, std::string& out, size_t size = kAnySize) const;
    /// getValue for callers to whom every failure means "not set": the value, or the empty text.
    std::string value(std::string_view section, std::string_view key, size_t size = kAnySize) const;

private:
    ByteString readFile() const;

    std::string m_path;
    std::optional<ByteString> m_loaded;
};

}  // namespace Halyard
