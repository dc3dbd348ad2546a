#pragma once

#include <string>
#include <string_view>

#include "Platform/ByteView.h"
#include "Util/Site.h"

namespace Halyard {

/// Each level is one bit of a log's mask.
enum class LogLevel : u8 { Exam = 1, Fatal = 2, Error = 4, Warn = 8, Info = 16, Debug = 32 };

constexpr bool isEnabled(LogLevel level, u8 mask) {
    return (mask & static_cast<u8>(level)) != 0;
}

/// The mask for a text that begins with a level's name; 0 for any other.
u8 logMaskOf(std::string_view keyword);

/// A log line that has its place and prefix and waits for its message: `processLog(LogLevel::Info).print("%d", n)`.
/// When its level is off it does nothing, and tests false so that costly arguments can be spared.
///
/// Nothing secret goes into a log: keys, passwords, plain texts and every byte that is not known to be public are
/// given by label and length.
class LogLine {
public:
    /// What the prefix tells.
    struct Origin {
        LogLevel level;
        Site site;
        const char* function;
        int status;  ///< shown unless 0
    };
    enum class Style : bool { Process, Api };

    LogLine() = default;
    /// An empty `path` is standard output. A log of EXAM lines alone has no prefixes.
    LogLine(std::string path, u8 mask, const Origin& origin, Style style);

    explicit operator bool() const { return m_on; }

    /// Every control character of the message is written out (escapeControls), so that no text from outside can
    /// start a line of its own or steer the terminal that shows the log.
    LARK_PRINTF(2, 3) void print(const char* pattern, ...) const;
    /// A message that has been through escapeControls already, and may hold the library's own line breaks.
    void printEscaped(ByteView message) const {
        if (m_on) write(message.text());
    }
    /// The label, the length and the bytes in hexadecimal, for bytes that are public by what they are: a ciphertext
    /// or an envelope that the library made, an IV, a public key it generated, a field of a certificate or CRL that
    /// decoded whole. Bytes that a caller gave or a peer sent, and what was made from them, go through logData
    /// (ASN1Pkix/x509/LoggedData.h), which shows them only when they are known to be public. A long dump is appended
    /// in pieces of whole lines.
    void dumpPublic(std::string_view label, ByteView bytes) const {
        if (m_on) writeBytes(label, bytes.size(), bytes);
    }
    /// The label and the length alone.
    void length(std::string_view label, size_t size) const {
        if (m_on) writeBytes(label, size, {});
    }

private:
    void writeBytes(std::string_view label, size_t size, ByteView shown) const;
    void write(std::string_view message) const;

    bool m_on = false;
    Style m_style = Style::Process;
    std::string m_path;
    std::string m_prefix;
};

/// Text that is not CP949 (a URL, an HTTP field, the value of an IA5String or a UTF8String) as the log takes it: its
/// C0 and C1 controls, and bytes of 0x80 to 0x9F that continue no character, written out as ESC is. print escapes
/// the rest of a line as CP949, where those bytes are halves of characters; every such text reaches a line through
/// here.
std::string foreignText(std::string_view text);

/// Appends to the file `path`, or to standard output when it is empty. A failure loses the text and nothing else.
void writeToLog(const std::string& path, std::string_view text);

/// A line of the process-wide log, which serves the classes that have no handle. `function` defaults to the caller.
LogLine processLog(LogLevel level, const char* function = nullptr, Site site = {});
/// Every new handle that logs to a file points the process-wide log at it.
void setProcessLog(u8 mask, std::string path);

/// While it lives, the classes without a handle log for the export that this thread runs, as its handle does: to the
/// handle's file at the handle's levels, or nowhere (`mask` 0) for a handle without a log switch, never to the log of
/// another handle, finished or not. Scopes nest.
class HandleLogScope {
public:
    HandleLogScope(u8 mask, const std::string& path);
    HandleLogScope(const HandleLogScope&) = delete;
    HandleLogScope& operator=(const HandleLogScope&) = delete;
    ~HandleLogScope();

    /// The innermost scope of this thread, if any.
    static const HandleLogScope* current();
    u8 mask() const { return m_mask; }
    const std::string& path() const { return m_path; }

private:
    u8 m_mask;
    const std::string& m_path;
    const HandleLogScope* m_outer;
};

}  // namespace Halyard
