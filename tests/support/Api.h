#pragma once

#include <string>

#include "lark/lark.h"
#include "support/Files.h"

namespace Halyard::test {

/// An input of an export: `LARK_X(handle, In(bytes), out)`. It borrows the bytes.
class In {
public:
    explicit In(ByteView bytes) : m_bytes{const_cast<u8*>(bytes.data()), static_cast<int>(bytes.size())} {}
    operator LarkBinStr*() { return &m_bytes; }

private:
    LarkBinStr m_bytes;
};

/// An output of an export, which may be the input of the next. It compares like a ByteView.
class Out {
public:
    Out() = default;
    Out(const Out&) = delete;
    Out& operator=(const Out&) = delete;
    ~Out() { LARK_BINSTR_Delete(&m_bytes); }

    operator LarkBinStr*() { return &m_bytes; }
    const u8* data() const { return m_bytes.data; }
    size_t size() const { return static_cast<size_t>(m_bytes.length); }
    bool empty() const { return size() == 0; }
    ByteView view() const { return *this; }
    ByteString copy() const { return ByteString(view()); }

    friend bool operator==(const Out& out, ByteView bytes) { return out.view() == bytes; }
    bool operator==(const Out& other) const { return view() == other.view(); }
    friend void PrintTo(const Out& out, std::ostream* stream) { Halyard::PrintTo(out.view(), stream); }

private:
    LarkBinStr m_bytes{};
};

/// A handle with a work directory of its own.
class Handle {
public:
    /// With a level, such as "DEBUG", the handle and the processing classes log to a file there.
    explicit Handle(const char* logLevel = nullptr);
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle();

    operator LarkApiContext*() const { return m_ctx; }

    /// The message of the last call; empty after a success.
    std::string error() const;
    /// Writes a configuration file and hands it to the handle.
    void configure(std::string_view contents) const;

    /// All that was logged so far.
    std::string log() const;
    /// Whether the log shows these bytes, as they are or in hexadecimal of either case, across line breaks too.
    bool logShows(ByteView secret) const;

    const TempDir workDir;

private:
    LarkApiContext* m_ctx = nullptr;
    bool m_logs;
};

}  // namespace Halyard::test
