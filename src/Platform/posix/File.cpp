#include "Platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "Platform/posix/Interrupts.h"

namespace Halyard::platform {
namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

int openFile(const char* path, int flags) {
    // Without O_NONBLOCK a FIFO would hold the call until its other end is opened.
    return retryInterrupted([&] { return open(path, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, kOwnerOnly); });
}

int openRegularFile(const char* path) {
    const int file = openFile(path, O_RDONLY);
    struct stat status {};
    if (file < 0 || (fstat(file, &status) == 0 && S_ISREG(status.st_mode))) return file;
    close(file);
    return -1;
}

bool writeAll(int file, ByteView bytes) {
    while (!bytes.empty()) {
        const ssize_t count = retryInterrupted([&] { return write(file, bytes.data(), bytes.size()); });
        if (count <= 0) return false;
        bytes = bytes.from(static_cast<size_t>(count));
    }
    return true;
}

/// The file that a symbolic link names, so that the link outlives a replacement.
std::string followLinks(const char* path) {
    char resolved[PATH_MAX];
    return realpath(path, resolved) ? resolved : path;
}

/// As far as the caller's rights go. Where the owner cannot be kept, the narrow mode of a new file stays.
void inheritPermissions(int file, const struct stat& original) {
    if (fchown(file, original.st_uid, original.st_gid) == 0) fchmod(file, original.st_mode & ACCESSPERMS);
}

}  // namespace

const char* pathSeparators() {
    return "/";
}

bool fileExists(const char* path) {
    return access(path, F_OK) == 0;
}

int lastFileError() {
    return errno;
}

bool removeFile(const char* path) {
    return unlink(path) == 0;
}

bool makeDirectory(const char* path) {
    return mkdir(path, ACCESSPERMS) == 0;
}

InputFile::InputFile(const char* path) : m_handle(openRegularFile(path)) {}

InputFile::~InputFile() {
    if (isOpen()) close(static_cast<int>(m_handle));
}

std::optional<u64> InputFile::size() const {
    struct stat status {};
    if (fstat(static_cast<int>(m_handle), &status) != 0) return std::nullopt;
    return static_cast<u64>(status.st_size);
}

std::optional<size_t> InputFile::read(u8* buffer, size_t size) {
    const int file = static_cast<int>(m_handle);
    size_t filled = 0;
    while (filled < size) {
        const ssize_t count = retryInterrupted([&] { return ::read(file, buffer + filled, size - filled); });
        if (count < 0) return std::nullopt;
        if (count == 0) break;
        filled += static_cast<size_t>(count);
    }
    return filled;
}

WriteResult replaceFile(const char* path, ByteView contents) {
    const std::string target = followLinks(path);
    struct stat original {};
    const bool exists = stat(target.c_str(), &original) == 0;
    if (exists && (!S_ISREG(original.st_mode) || faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)) {
        return WriteResult::CannotCreate;
    }

    const std::string sibling = detail::temporarySibling(target);
    const int file = openFile(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL);
    if (file < 0) return WriteResult::CannotCreate;
    if (exists) inheritPermissions(file, original);
    const bool stored = writeAll(file, contents) && fsync(file) == 0;
    const bool complete = close(file) == 0 && stored;
    if (complete && std::rename(sibling.c_str(), target.c_str()) == 0) return WriteResult::Written;

    removeFile(sibling.c_str());
    return complete ? WriteResult::CannotCreate : WriteResult::CannotWrite;
}

bool appendToFile(const char* path, ByteView bytes) {
    const int file = openFile(path, O_WRONLY | O_CREAT | O_APPEND);
    if (file < 0) return false;
    const bool written = writeAll(file, bytes);
    return close(file) == 0 && written;
}

}  // namespace Halyard::platform
