#pragma once

#include <optional>
#include <string>

#include "Platform/ByteView.h"

// Paths pass to the system as they are: bytes on Linux, the ANSI code page on Windows.
namespace Halyard::platform {

/// The characters that end a directory name: '/', and on Windows '\' too.
const char* pathSeparators();

/// Whether a file or a directory of that name exists.
bool fileExists(const char* path);
bool removeFile(const char* path);
/// Creates one directory; false also when it exists already.
bool makeDirectory(const char* path);
/// The system's error code for the file operation that has just failed in this thread.
int lastFileError();

/// A regular file, open for reading and shared with other readers.
class InputFile {
public:
    explicit InputFile(const char* path);
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    bool isOpen() const { return m_handle != kClosed; }
    std::optional<u64> size() const;
    /// The number of bytes read, which falls short of `size` only at the end of the file; nothing after an error.
    std::optional<size_t> read(u8* buffer, size_t size);

private:
    static constexpr std::intptr_t kClosed = -1;

    std::intptr_t m_handle;
};

enum class WriteResult { Written, CannotCreate, CannotWrite };

/// Gives the file the new contents whole, or leaves it as it was: they go to a sibling, which then takes its name.
/// An existing file keeps its permissions, and is refused when it is read-only; on Linux a new one gets mode 0600.
WriteResult replaceFile(const char* path, ByteView contents);

/// Appends in one write, so that the lines of several writers do not mix. Creates the file when it is missing.
bool appendToFile(const char* path, ByteView bytes);

/// Writes to standard output, in order with what the host program prints.
void writeToConsole(ByteView bytes);

namespace detail {

/// A name in the directory of `path` that no other writer uses.
std::string temporarySibling(std::string_view path);

}  // namespace detail
}  // namespace Halyard::platform
