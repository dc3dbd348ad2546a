#include "Platform/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <utility>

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

/// A descriptor that closes itself.
class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : m_descriptor(descriptor) {}
    Descriptor(Descriptor&& other) noexcept : m_descriptor(std::exchange(other.m_descriptor, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(m_descriptor, other.m_descriptor);
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (isOpen()) close(m_descriptor);
    }

    bool isOpen() const { return m_descriptor >= 0; }
    int get() const { return m_descriptor; }
    /// Closes, with the answer of close: a write can fail there.
    bool release() { return close(std::exchange(m_descriptor, -1)) == 0; }

private:
    int m_descriptor;
};

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
/// Enough for any honest chain of the caller's own links, and an end to a loop of them.
constexpr int kMaxLinks = 8;

Descriptor openFolder(int from, const char* path, int flags = 0) {
    return Descriptor(retryInterrupted([&] { return openat(from, path, kFolderFlags | flags); }));
}

/// Where a file goes: its folder, open, and its name there.
struct Place {
    Descriptor folder;
    std::string name;
};

/// Splits `path` into its folder, opened as the caller named it, and its last name.
std::optional<Place> placeOf(int from, std::string_view path) {
    const size_t separator = path.find_last_of('/');
    std::string folder = separator == std::string_view::npos ? "." : std::string(path.substr(0, separator));
    if (folder.empty()) folder = "/";
    Place place{openFolder(from, folder.c_str()), std::string(path.substr(separator + 1))};
    if (!place.folder.isOpen() || place.name.empty() || place.name == "." || place.name == "..") return std::nullopt;
    return place;
}

bool belongsToCaller(const struct stat& status) {
    return status.st_uid == geteuid();
}

/// Follows the caller's own links at `place` to the name that is to be replaced. A link of another user, or one in
/// a folder of another user, which could be redirected under the caller, ends in nothing.
std::optional<Place> followOwnLinks(Place place) {
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat status {};
        if (fstatat(place.folder.get(), place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(status.st_mode)) {
            return place;
        }
        struct stat folder {};
        if (!belongsToCaller(status) || fstat(place.folder.get(), &folder) != 0 || !belongsToCaller(folder)) {
            return std::nullopt;
        }
        char target[PATH_MAX];
        const ssize_t length = readlinkat(place.folder.get(), place.name.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return std::nullopt;
        std::optional<Place> next = placeOf(place.folder.get(), std::string_view(target, static_cast<size_t>(length)));
        if (!next) return std::nullopt;
        place = std::move(*next);
    }
    return std::nullopt;
}

/// A name that replaceFile may take over: none yet, a link when links are replaced, or a regular file that the caller
/// may write.
bool isReplaceable(const Place& place) {
    struct stat status {};
    const int folder = place.folder.get();
    if (fstatat(folder, place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (S_ISLNK(status.st_mode)) return true;
    return S_ISREG(status.st_mode) && faccessat(folder, place.name.c_str(), W_OK, AT_EACCESS) == 0;
}

void removeLeftovers(int folder) {
    const int listed = dup(folder);
    if (listed < 0) return;
    DIR* entries = fdopendir(listed);
    if (!entries) {
        close(listed);
        return;
    }
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(entries)) {
        if (!detail::isTemporaryName(entry->d_name)) continue;
        struct stat status {};
        if (fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
            belongsToCaller(status) && now - status.st_mtime >= kLeftoverAge) {
            unlinkat(folder, entry->d_name, 0);
        }
    }
    closedir(entries);
}

/// The umask narrows the mode of open and mkdir.
Descriptor ownerOnly(Descriptor file, mode_t mode) {
    return file.isOpen() && fchmod(file.get(), mode) == 0 ? std::move(file) : Descriptor();
}

#ifdef O_TMPFILE
/// Gives an unnamed file the name `name` in `folder`.
bool linkUnnamed(int file, int folder, const std::string& name) {
    const std::string own = "/proc/self/fd/" + std::to_string(file);
    if (linkat(AT_FDCWD, own.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    // Without /proc, this needs CAP_DAC_READ_SEARCH.
    return errno != EEXIST && linkat(file, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
}
#endif

/// Through a sibling with the library's temporary name, for file systems that have no unnamed files.
WriteResult writeThroughSibling(const Place& place, ByteView contents) {
    const int folder = place.folder.get();
    const std::string sibling = detail::temporarySibling("");
    Descriptor file = ownerOnly(Descriptor(retryInterrupted([&] {
                                    return openat(folder, sibling.c_str(),
                                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly);
                                })),
                                kOwnerOnly);
    if (!file.isOpen()) return WriteResult::CannotCreate;
    const bool stored = writeAll(file.get(), contents) && fsync(file.get()) == 0;
    const bool complete = file.release() && stored;
    if (complete && renameat(folder, sibling.c_str(), folder, place.name.c_str()) == 0) return WriteResult::Written;
    unlinkat(folder, sibling.c_str(), 0);
    return complete ? WriteResult::CannotCreate : WriteResult::CannotWrite;
}

/// Through a file that has no name until it is complete, so that a writer that is killed leaves nothing behind.
/// Nothing where the system has no such files, or cannot name them.
std::optional<WriteResult> writeUnnamed([[maybe_unused]] const Place& place, [[maybe_unused]] ByteView contents) {
#ifndef O_TMPFILE
    return std::nullopt;
#else
    const int folder = place.folder.get();
    Descriptor file = ownerOnly(
        Descriptor(retryInterrupted([&] { return openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kOwnerOnly); })),
        kOwnerOnly);
    if (!file.isOpen()) return std::nullopt;
    if (!writeAll(file.get(), contents) || fsync(file.get()) != 0) return WriteResult::CannotWrite;
    // A name that is free is taken at once. An existing file is replaced by a rename, from a sibling that stands
    // only between two calls.
    if (linkUnnamed(file.get(), folder, place.name))
        return file.release() ? WriteResult::Written : WriteResult::CannotWrite;
    const std::string sibling = detail::temporarySibling("");
    if (!linkUnnamed(file.get(), folder, sibling)) return std::nullopt;
    if (file.release() && renameat(folder, sibling.c_str(), folder, place.name.c_str()) == 0)
        return WriteResult::Written;
    unlinkat(folder, sibling.c_str(), 0);
    return WriteResult::CannotCreate;
#endif
}

WriteResult writeAt(const Place& place, ByteView contents) {
    if (!isReplaceable(place)) return WriteResult::CannotCreate;
    removeLeftovers(place.folder.get());
    if (const std::optional<WriteResult> result = writeUnnamed(place, contents)) return *result;
    return writeThroughSibling(place, contents);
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
    if (mkdir(path, S_IRWXU) != 0) return false;
    // The umask narrows the mode of mkdir.
    return ownerOnly(Descriptor(openFile(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW)), S_IRWXU).isOpen();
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
    std::optional<Place> place = placeOf(AT_FDCWD, path);
    if (place) place = followOwnLinks(std::move(*place));
    return place ? writeAt(*place, contents) : WriteResult::CannotCreate;
}

WriteResult replaceFileBelow(const char* base, std::string_view relative, ByteView contents) {
    Place place{openFolder(AT_FDCWD, base), {}};
    for (size_t end = relative.find('/'); place.folder.isOpen() && end != std::string_view::npos;
         end = relative.find('/')) {
        const std::string name(relative.substr(0, end));
        relative.remove_prefix(end + 1);
        if (name.empty()) continue;
        const bool made = mkdirat(place.folder.get(), name.c_str(), S_IRWXU) == 0;
        place.folder = openFolder(place.folder.get(), name.c_str(), O_NOFOLLOW);
        if (made) place.folder = ownerOnly(std::move(place.folder), S_IRWXU);
    }
    place.name = relative;
    if (!place.folder.isOpen() || place.name.empty()) return WriteResult::CannotCreate;
    return writeAt(place, contents);
}

void removeLeftoversBeside(const char* path) {
    if (const std::optional<Place> place = placeOf(AT_FDCWD, path)) removeLeftovers(place->folder.get());
}

bool appendToFile(const char* path, ByteView bytes) {
    const int file = openFile(path, O_WRONLY | O_CREAT | O_APPEND);
    if (file < 0) return false;
    const bool written = writeAll(file, bytes);
    return close(file) == 0 && written;
}

}  // namespace Halyard::platform
