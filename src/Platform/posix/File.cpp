#include "Platform/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

#include "Platform/Calendar.h"
#include "Platform/Clock.h"
#include "Platform/Process.h"
#include "Platform/posix/Interrupts.h"

#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

namespace Halyard::platform {
namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

int openFile(int folder, const char* path, int flags) {
    // Without O_NONBLOCK a FIFO would hold the call until its other end is opened.
    return retryInterrupted(
        [&] { return openat(folder, path, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, kOwnerOnly); });
}

int openRegularFile(const char* path) {
    const int file = openFile(AT_FDCWD, path, O_RDONLY);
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
    /// Hands the descriptor over, to be closed by its new holder.
    int take() { return std::exchange(m_descriptor, -1); }

private:
    int m_descriptor;
};

#ifdef O_PATH
// A folder on the way needs no more than search permission, as it does for the system's own walk.
constexpr int kWalkFlags = O_PATH;
#else
constexpr int kWalkFlags = O_RDONLY;
#endif
constexpr int kFolderFlags = kWalkFlags | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
/// Enough for any honest chain of links, and an end to a loop of them.
constexpr int kMaxLinks = 40;

Descriptor openFolder(int from, const char* name) {
    return Descriptor(retryInterrupted([&] { return openat(from, name, kFolderFlags); }));
}

/// The folder that `folders` names from `from`, in one call where no link lies on the way and the kernel can say so
/// (openat2, Linux 5.6); nothing otherwise, and then the walk below takes the path a name at a time.
Descriptor openWithoutLinks([[maybe_unused]] int from, [[maybe_unused]] const std::string& folders) {
#if defined(SYS_openat2) && defined(RESOLVE_NO_SYMLINKS)
    open_how how{};
    how.flags = static_cast<u64>(kWalkFlags | O_DIRECTORY | O_CLOEXEC);
    how.resolve = RESOLVE_NO_SYMLINKS;
    return Descriptor(static_cast<int>(
        retryInterrupted([&] { return syscall(SYS_openat2, from, folders.c_str(), &how, sizeof how); })));
#else
    return Descriptor();
#endif
}

/// Where a file goes: its folder, open, and its name there.
struct Place {
    Descriptor folder;
    std::string name;
};

bool belongsToCaller(const struct stat& status) {
    return status.st_uid == geteuid();
}

bool isTrustedOwner(uid_t owner) {
    return owner == geteuid() || owner == 0;
}

/// Whether a link, found by fstatat in `folder`, may be followed: nobody but the caller and root can have put it there
/// or can change it. In a folder with the sticky bit only the link's owner, the folder's owner and root may remove or
/// rename the link; elsewhere whoever may write the folder can. The caller's own folder that its group may write is
/// the caller's choice, as under user private groups.
bool mayFollow(int folder, const struct stat& link) {
    struct stat status {};
    if (!isTrustedOwner(link.st_uid) || fstat(folder, &status) != 0 || !isTrustedOwner(status.st_uid)) return false;
    if ((status.st_mode & S_ISVTX) != 0) return true;
    if ((status.st_mode & S_IWOTH) != 0) return false;
    return (status.st_mode & S_IWGRP) == 0 || status.st_uid == geteuid();
}

/// What the link `name` in `folder` names, when it is a link that may be followed; nothing for another name.
std::optional<std::string> trustedTarget(int folder, const char* name) {
    struct stat status {};
    if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(status.st_mode) ||
        !mayFollow(folder, status)) {
        return std::nullopt;
    }
    char target[PATH_MAX];
    const ssize_t length = readlinkat(folder, name, target, sizeof target);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return std::nullopt;
    return std::string(target, static_cast<size_t>(length));
}

/// Whether nobody but the caller and root can put, take away or rename a name in the folder `status` describes: its
/// owner is one of them, and nobody else may write it, or it has the sticky bit, under which nobody else may remove or
/// rename a name of the caller's.
bool isSteadyFolder(const struct stat& status) {
    return S_ISDIR(status.st_mode) && isTrustedOwner(status.st_uid) &&
           ((status.st_mode & S_ISVTX) != 0 || (status.st_mode & (S_IWGRP | S_IWOTH)) == 0);
}

/// errno is EPERM for a folder that is not steady.
bool isSteadyFolder(int folder) {
    struct stat status {};
    if (fstat(folder, &status) != 0) return false;
    if (isSteadyFolder(status)) return true;
    errno = EPERM;
    return false;
}

/// Whether every folder above the one open at `folder`, up to the root, is steady: nobody else can have moved another
/// folder of the caller's to where the path led, nor this one away from it.
bool hasSteadyAncestors(int folder) {
    struct stat current {};
    if (fstat(folder, &current) != 0) return false;
    Descriptor here;
    for (int depth = 0; depth < PATH_MAX / 2; ++depth) {
        Descriptor parent(retryInterrupted(
            [&] { return openat(here.isOpen() ? here.get() : folder, "..", kFolderFlags & ~O_NOFOLLOW); }));
        struct stat status {};
        if (!parent.isOpen() || fstat(parent.get(), &status) != 0) return false;
        if (status.st_dev == current.st_dev && status.st_ino == current.st_ino) return true;  // the root
        if (!isSteadyFolder(status)) return false;
        current = status;
        here = std::move(parent);
    }
    return false;
}

/// The umask narrows the mode of open and mkdir.
Descriptor ownerOnly(Descriptor file, mode_t mode) {
    return file.isOpen() && fchmod(file.get(), mode) == 0 ? std::move(file) : Descriptor();
}

/// Gives the file or folder open at `descriptor` the mode, on a descriptor for its path alone too, which fchmod does
/// not take: a folder made under the umask 0777 cannot be opened for more until its mode is set.
bool setMode(int descriptor, mode_t mode) {
    if (fchmod(descriptor, mode) == 0) return true;
    if (errno != EBADF) return false;
    return chmod(("/proc/self/fd/" + std::to_string(descriptor)).c_str(), mode) == 0;
}

/// Whether the folder open at `folder` is one that makeFolder takes: a folder of the caller's that nobody else may
/// enter, given mode 0700 (a folder just made under the umask 0777 cannot be opened for more until its mode is set).
/// errno says why not.
bool takeAsMade(int folder) {
    struct stat status {};
    if (fstat(folder, &status) != 0) return false;
    if (!S_ISDIR(status.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    if (!belongsToCaller(status) || (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        errno = EPERM;
        return false;
    }
    return (status.st_mode & S_IRWXU) == S_IRWXU || setMode(folder, S_IRWXU);
}

/// A new folder that only its owner may enter, whatever the umask; the same when another of the caller's writers has
/// just made it, and may already have put names in it. It is made only in a steady folder, where nobody but the
/// caller and root can put, take away or rename a name: so the name reopened is the folder made (or the other
/// writer's), and that is taken only as the caller's, closed to everybody else, with its mode set on the descriptor.
/// On failure errno names the step that failed.
Descriptor makeFolder(int from, const char* name) {
    // Where another user may rename names, the folder made could be swapped for another of the caller's, private too,
    // before it is reopened: none is made there.
    if (!isSteadyFolder(from)) return Descriptor();
    if (mkdirat(from, name, S_IRWXU) != 0 && errno != EEXIST) return Descriptor();
    Descriptor made = openFolder(from, name);
    if (!made.isOpen() || !takeAsMade(made.get())) return Descriptor();
    return made;
}

/// Walks one name at a time, as the system would, but with openat from the folder reached so far, O_NOFOLLOW on
/// every name and the links read here, so that each one is judged by mayFollow before it is taken.
class Walk {
public:
    /// The folder that `folders` names, from `from` (AT_FDCWD for the working directory).
    Descriptor folder(int from, std::string_view folders, Folders missing) {
        if (Descriptor direct = openWithoutLinks(from, std::string(folders.empty() ? "." : folders)); direct.isOpen()) {
            return direct;
        }
        Descriptor current = openFolder(from, folders.starts_with('/') ? "/" : ".");
        std::vector<std::string> pending;  // the names still to take, the next one last
        push(pending, folders);
        while (current.isOpen() && !pending.empty()) {
            const std::string name = std::move(pending.back());
            pending.pop_back();
            Descriptor next = openFolder(current.get(), name.c_str());
            if (!next.isOpen() && errno == ENOENT) {
                if (missing == Folders::Existing) return missingName();
                next = makeFolder(current.get(), name.c_str());
            }
            if (next.isOpen()) {
                current = std::move(next);
                continue;
            }
            // The error is that of the step that failed, not of the look for a link.
            const int failure = errno;
            const std::optional<std::string> target = trustedTarget(current.get(), name.c_str());
            if (!target || ++m_links > kMaxLinks) {
                errno = target ? ELOOP : failure;
                return Descriptor();
            }
            if (target->starts_with('/')) current = openFolder(AT_FDCWD, "/");
            push(pending, *target);
        }
        return current;
    }

    /// The folder of `path`, walked from `from`, and its last name, which is not looked at.
    std::optional<Place> place(int from, std::string_view path, Folders missing) {
        const size_t separator = path.find_last_of('/');
        const std::string_view folders = separator == std::string_view::npos ? "" : path.substr(0, separator + 1);
        Place place{folder(from, folders, missing), std::string(path.substr(folders.size()))};
        if (!place.folder.isOpen() || place.name.empty() || place.name == "." || place.name == "..") {
            return std::nullopt;
        }
        return place;
    }

    /// The folder of `relative` below `base`, which is walked as a path is, and its last name, which is not looked at.
    /// A folder of `relative` that is a link is refused: the library names these folders, and makes them.
    std::optional<Place> below(const char* base, std::string_view relative, Folders missing) {
        Place place{folder(AT_FDCWD, base, missing), {}};
        for (size_t end = relative.find('/'); place.folder.isOpen() && end != std::string_view::npos;
             end = relative.find('/')) {
            const std::string name(relative.substr(0, end));
            relative.remove_prefix(end + 1);
            if (name.empty()) continue;
            Descriptor next = openFolder(place.folder.get(), name.c_str());
            if (!next.isOpen() && errno == ENOENT) {
                next = missing == Folders::Made ? makeFolder(place.folder.get(), name.c_str()) : missingName();
            }
            place.folder = std::move(next);
        }
        place.name = relative;
        if (!place.folder.isOpen() || place.name.empty()) return std::nullopt;
        return place;
    }

    /// Whether the walk stopped at a folder that has no name at all, rather than at one that it refused.
    bool isMissing() const { return m_isMissing; }

    /// Follows links in the last name of `place` by the same rule, to the name that is to be written.
    std::optional<Place> followLinks(Place place, Folders missing) {
        for (;;) {
            struct stat status {};
            if (fstatat(place.folder.get(), place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISLNK(status.st_mode)) {
                return place;
            }
            const std::optional<std::string> target = trustedTarget(place.folder.get(), place.name.c_str());
            if (!target || ++m_links > kMaxLinks) return std::nullopt;
            std::optional<Place> next = this->place(place.folder.get(), *target, missing);
            if (!next) return std::nullopt;
            place = std::move(*next);
        }
    }

private:
    static void push(std::vector<std::string>& pending, std::string_view path) {
        std::vector<std::string> names;
        for (size_t end = 0; !path.empty(); path.remove_prefix(std::min(end + 1, path.size()))) {
            end = std::min(path.find('/'), path.size());
            const std::string_view name = path.substr(0, end);
            if (!name.empty() && name != ".") names.emplace_back(name);
        }
        pending.insert(pending.end(), std::make_move_iterator(names.rbegin()), std::make_move_iterator(names.rend()));
    }

    Descriptor missingName() {
        m_isMissing = true;
        return Descriptor();
    }

    int m_links = 0;
    bool m_isMissing = false;
};

/// The folder of `path` and its last name, the caller's links in that name followed.
std::optional<Place> followedPlace(const char* path, Folders missing) {
    Walk walk;
    std::optional<Place> place = walk.place(AT_FDCWD, path, missing);
    return place ? walk.followLinks(std::move(*place), missing) : std::nullopt;
}

/// A name that replaceFile may take over: none yet, a link when links are replaced, or a regular file that the caller
/// may write.
bool isReplaceable(const Place& place) {
    struct stat status {};
    const int folder = place.folder.get();
    if (fstatat(folder, place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (S_ISLNK(status.st_mode)) return true;
    if (!S_ISREG(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    return faccessat(folder, place.name.c_str(), W_OK, AT_EACCESS) == 0;
}

/// The deletes of this process that hold a file aside now.
std::atomic<int> g_deletesAside = 0;

/// When the process `process` started, in clock ticks since boot (field 22 of /proc/<pid>/stat): with its number it
/// names the process, whose number alone another one may take once it is gone. Nothing when it cannot be told.
std::optional<unsigned long long> startOf(pid_t process) {
    const std::string path = "/proc/" + std::to_string(process) + "/stat";
    const int file = retryInterrupted([&] { return open(path.c_str(), O_RDONLY | O_CLOEXEC); });
    if (file < 0) return std::nullopt;
    char text[1024];
    const ssize_t size = retryInterrupted([&] { return read(file, text, sizeof text); });
    close(file);
    if (size <= 0) return std::nullopt;
    // The command name, in parentheses, may hold anything: the fields are counted after its last ')'.
    std::string_view fields(text, static_cast<size_t>(size));
    const size_t named = fields.rfind(')');
    if (named == std::string_view::npos) return std::nullopt;
    fields.remove_prefix(named + 1);
    for (int field = 2; field < 22; ++field) {
        const size_t space = fields.find(' ');
        if (space == std::string_view::npos) return std::nullopt;
        fields.remove_prefix(space + 1);
    }
    unsigned long long start = 0;
    const auto [end, error] = std::from_chars(fields.data(), fields.data() + fields.size(), start);
    if (error != std::errc() || end == fields.data()) return std::nullopt;
    return start;
}

/// When this process started, 0 when that cannot be told. It is not kept: a child that the process forks has a start of
/// its own.
unsigned long long ownStart() {
    return startOf(getpid()).value_or(0);
}

/// The name under which a delete holds a file aside while it checks it:
/// ".larkdel<pid>-<start>-<inode>-<count>-<name>", the process that moved it and when that started, the inode that the
/// password opened, which of the process's deletes it is and the name it came from, so that whoever finds it after
/// the delete was killed puts the file back: a kill leaves the old file or the new one under the name, never neither.
struct Aside {
    static constexpr std::string_view kPrefix = ".larkdel";

    pid_t process = 0;
    unsigned long long start = 0;
    std::string name;

    /// Two deletes of this process that opened the same file hold it aside under names of their own: were the name
    /// shared, the second's move aside of a writer's file would replace the first's, which the first then removes.
    static std::string nameFor(ino_t opened, const std::string& name) {
        static std::atomic<unsigned long> s_deletes = 0;
        return std::string(kPrefix) + std::to_string(getpid()) + '-' + std::to_string(ownStart()) + '-' +
               std::to_string(opened) + '-' + std::to_string(++s_deletes) + '-' + name;
    }

    static std::optional<Aside> parse(std::string_view entry) {
        if (!entry.starts_with(kPrefix)) return std::nullopt;
        entry.remove_prefix(kPrefix.size());
        // The process, its start, the inode and the delete's count, each a number ended by '-'.
        std::string_view numbers[4];
        for (std::string_view& number : numbers) {
            const size_t end = entry.find('-');
            if (end == std::string_view::npos || end == 0 ||
                entry.substr(0, end).find_first_not_of("0123456789") != std::string_view::npos) {
                return std::nullopt;
            }
            number = entry.substr(0, end);
            entry.remove_prefix(end + 1);
        }
        if (entry.empty()) return std::nullopt;
        pid_t process = 0;
        const std::string_view pid = numbers[0];
        const auto [end, error] = std::from_chars(pid.data(), pid.data() + pid.size(), process);
        if (error != std::errc() || end != pid.data() + pid.size()) return std::nullopt;
        unsigned long long start = 0;
        const std::string_view started = numbers[1];
        const auto [startEnd, startError] = std::from_chars(started.data(), started.data() + started.size(), start);
        if (startError != std::errc() || startEnd != started.data() + started.size()) return std::nullopt;
        return Aside{process, start, std::string(entry)};
    }

    /// Whether the delete that moved the file may still be at work: this process while one of its deletes holds a
    /// file aside, another one while it lives. A process that took the number of one that is gone, whose start is
    /// not the one named, holds none, however long it lives. Where starts cannot be told, the number alone says.
    bool isLive() const {
        const std::optional<unsigned long long> started = start == 0 ? std::nullopt : startOf(process);
        if (started && *started != start) return false;
        if (process == getpid()) return g_deletesAside.load() > 0;
        return started || kill(process, 0) == 0 || errno == EPERM;
    }

    /// Puts the file back under its name, unless a newer one stands there, which a writer put in after it; then the
    /// aside copy goes. A link never replaces a name. Only a name of the caller's is taken for one that a delete of
    /// the caller's moved: nobody else can put one in a folder where the caller's names are kept.
    void restore(int folder, const char* entry) const {
        struct stat status {};
        if (fstatat(folder, entry, &status, AT_SYMLINK_NOFOLLOW) != 0 || !belongsToCaller(status) ||
            !(S_ISREG(status.st_mode) || S_ISLNK(status.st_mode))) {
            return;
        }
        if (linkat(folder, entry, folder, name.c_str(), 0) == 0 || errno == EEXIST) unlinkat(folder, entry, 0);
    }
};

void removeLeftovers(int folder) {
    // A folder reached by the walk may be open for its path alone, which cannot be listed.
    const int listed = retryInterrupted([&] { return openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (listed < 0) return;
    DIR* entries = fdopendir(listed);
    if (!entries) {
        close(listed);
        return;
    }
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(entries)) {
        if (const std::optional<Aside> aside = Aside::parse(entry->d_name)) {
            if (!aside->isLive()) aside->restore(folder, entry->d_name);
            continue;
        }
        if (!detail::isTemporaryName(entry->d_name)) continue;
        struct stat status {};
        if (fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
            belongsToCaller(status) && now - status.st_mtime >= kLeftoverAge) {
            unlinkat(folder, entry->d_name, 0);
        }
    }
    closedir(entries);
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

/// Through a file that has no name until it is complete, so that a writer that is killed leaves no part of one.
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

/// Whether nobody but the caller and root may write the folder open at `folder`, so that no other user can put a name
/// in it, take one away or rename one.
bool isPrivateFolder(int folder) {
    struct stat status {};
    return fstat(folder, &status) == 0 && S_ISDIR(status.st_mode) && isTrustedOwner(status.st_uid) &&
           (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

/// Whether the file open at `file` is the caller's log: a regular file of the caller's with mode 0600 and no other
/// name, and the one that stands at `name` in `folder` now.
bool isOwnLog(int file, int folder, const std::string& name) {
    struct stat opened {};
    struct stat named {};
    return fstat(file, &opened) == 0 && S_ISREG(opened.st_mode) && belongsToCaller(opened) && opened.st_nlink == 1 &&
           (opened.st_mode & 07777) == kOwnerOnly && fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

/// The log at `place`, open for appending: an existing one only as isOwnLog finds it, without a change to its mode;
/// else a new one, which no other name can be (O_EXCL), with mode 0600 whatever the umask.
Descriptor openLog(const Place& place) {
    constexpr int kFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const int folder = place.folder.get();
    const char* name = place.name.c_str();
    for (int tries = 0; tries < 2; ++tries) {
        Descriptor file(retryInterrupted([&] { return openat(folder, name, kFlags); }));
        if (file.isOpen()) return isOwnLog(file.get(), folder, place.name) ? std::move(file) : Descriptor();
        if (errno != ENOENT) return Descriptor();
        Descriptor made(retryInterrupted([&] { return openat(folder, name, kFlags | O_CREAT | O_EXCL, kOwnerOnly); }));
        if (made.isOpen()) {
            return setMode(made.get(), kOwnerOnly) && isOwnLog(made.get(), folder, place.name) ? std::move(made)
                                                                                               : Descriptor();
        }
        if (errno != EEXIST) return Descriptor();  // another writer has just made it: open that one
    }
    return Descriptor();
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
    const std::optional<Place> place = Walk().place(AT_FDCWD, path, Folders::Existing);
    if (!place) return false;
    removeLeftovers(place->folder.get());
    return unlinkat(place->folder.get(), place->name.c_str(), 0) == 0;
}

RemoveResult removeFileIf(const char* path, const FileIdentity& opened) {
    const std::optional<Place> place = Walk().place(AT_FDCWD, path, Folders::Existing);
    if (!place) return RemoveResult::Failed;
    const int folder = place->folder.get();
    const char* name = place->name.c_str();
    // The name moves aside in one step: whatever a writer renames into its place afterwards is not touched. Aside, it
    // is named for this process, the file the password opened and the name, so that a kill at any step leaves it to
    // the next call in the folder to put back, and no writer sweeps it.
    const std::string aside = Aside::nameFor(static_cast<ino_t>(opened.index), place->name);
    if (aside.size() > NAME_MAX) {
        errno = ENAMETOOLONG;
        return RemoveResult::Failed;
    }
    struct Holding {
        Holding() { ++g_deletesAside; }
        ~Holding() { --g_deletesAside; }
    } holding;
    removeLeftovers(folder);
    if (renameat(folder, name, folder, aside.c_str()) != 0) {
        return errno == ENOENT ? RemoveResult::Changed : RemoveResult::Failed;
    }
    struct stat taken {};
    const bool same =
        fstatat(folder, aside.c_str(), &taken, 0) == 0 && taken.st_dev == opened.volume && taken.st_ino == opened.index;
    if (same && unlinkat(folder, aside.c_str(), 0) == 0) return RemoveResult::Removed;
    // A writer replaced the file after it was checked: its file goes back, unless a still newer one has come since, as
    // if the two had been written one after the other.
    const int failure = errno;
    if (linkat(folder, aside.c_str(), folder, name, 0) != 0 && errno != EEXIST) {
        renameat(folder, aside.c_str(), folder, name);
    } else {
        unlinkat(folder, aside.c_str(), 0);
    }
    errno = failure;
    return same ? RemoveResult::Failed : RemoveResult::Changed;
}

bool isLocalFolder(std::string_view /*path*/) {
    return true;
}

InputFile::InputFile(const char* path) : m_handle(openRegularFile(path)) {
    // A delete killed while it held the file aside leaves it to be put back by the next call.
    if (isOpen() || errno != ENOENT) return;
    if (const std::optional<Place> place = Walk().place(AT_FDCWD, path, Folders::Existing)) {
        removeLeftovers(place->folder.get());
        m_handle = openRegularFile(path);
    }
}

InputFile::InputFile(const char* base, std::string_view relative) : m_handle(kClosed) {
    Walk walk;
    std::optional<Place> place = walk.below(base, relative, Folders::Existing);
    struct stat status {};
    if (!place || fstatat(place->folder.get(), place->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        m_isMissing = place ? errno == ENOENT : walk.isMissing();
        return;
    }
    place = walk.followLinks(std::move(*place), Folders::Existing);
    if (!place) return;
    Descriptor file(openFile(place->folder.get(), place->name.c_str(), O_RDONLY | O_NOFOLLOW));
    if (file.isOpen() && fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode) && isTrustedOwner(status.st_uid)) {
        m_handle = file.take();
    }
}

InputFile::~InputFile() {
    if (isOpen()) close(static_cast<int>(m_handle));
}

std::optional<FileIdentity> InputFile::identity() const {
    struct stat status {};
    if (!isOpen() || fstat(static_cast<int>(m_handle), &status) != 0) return std::nullopt;
    return FileIdentity{static_cast<u64>(status.st_dev), static_cast<u64>(status.st_ino)};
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

WriteResult replaceFile(const char* path, ByteView contents, Folders folders) {
    const std::optional<Place> place = followedPlace(path, folders);
    return place ? writeAt(*place, contents) : WriteResult::CannotCreate;
}

WriteResult replaceFileBelow(const char* base, std::string_view relative, ByteView contents) {
    const std::optional<Place> place = Walk().below(base, relative, Folders::Made);
    return place ? writeAt(*place, contents) : WriteResult::CannotCreate;
}

void removeLeftoversBeside(const char* path) {
    if (const std::optional<Place> place = Walk().place(AT_FDCWD, path, Folders::Existing)) {
        removeLeftovers(place->folder.get());
    }
}

bool isPrivateFolder(const char* path) {
    const Descriptor folder = Walk().folder(AT_FDCWD, path, Folders::Existing);
    return folder.isOpen() && isPrivateFolder(folder.get()) && hasSteadyAncestors(folder.get());
}

LockedFolder::LockedFolder(const char* base, std::string_view relative, int waitSeconds) {
    Descriptor folder = Walk().folder(AT_FDCWD, base, Folders::Made);
    if (!folder.isOpen()) return;
    if (!isPrivateFolder(folder.get()) || !hasSteadyAncestors(folder.get())) {
        m_state = State::NotPrivate;
        return;
    }
    while (!relative.empty()) {
        const size_t end = std::min(relative.find('/'), relative.size());
        const std::string name(relative.substr(0, end));
        relative.remove_prefix(std::min(end + 1, relative.size()));
        if (name.empty()) continue;
        Descriptor next = openFolder(folder.get(), name.c_str());
        if (!next.isOpen() && errno == ENOENT) {
            next = makeFolder(folder.get(), name.c_str());
        } else if (!next.isOpen()) {
            // A link, or a name that is no folder, stands where the library keeps its own folder.
            m_state = errno == ELOOP || errno == ENOTDIR ? State::NotPrivate : State::Unreachable;
            return;
        }
        if (!next.isOpen()) return;
        if (!isPrivateFolder(next.get())) {
            m_state = State::NotPrivate;
            return;
        }
        folder = std::move(next);
    }
    // The lock is a file of the caller's that nobody else may open: a lock on the folder itself could be taken, and
    // held for ever, by anyone who may read the folder. It is only read, so a umask that leaves it read-only is no
    // matter.
    // A fork copies the descriptor, and the lock lasts while any copy is open: the child closes its copy at once.
    m_generation = forkGeneration();
    m_handle = openFileLock([&] {
        return retryInterrupted([&] {
            return openat(folder.get(), kLockName, O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
        });
    });
    const int lock = static_cast<int>(m_handle);
    struct stat status {};
    if (lock < 0) {
        if (errno == ELOOP || errno == EISDIR) m_state = State::NotPrivate;
        return;
    }
    if (fstat(lock, &status) != 0 || !S_ISREG(status.st_mode) || !belongsToCaller(status) ||
        (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        m_state = State::NotPrivate;
        return;
    }
    const i64 giveUpAt = monotonicNanoseconds() + i64{waitSeconds} * kNanosecondsPerSecond;
    while (flock(lock, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return;
        if (monotonicNanoseconds() >= giveUpAt) {
            m_state = State::Busy;
            return;
        }
        constexpr useconds_t kPause = 2000;
        usleep(kPause);
    }
    m_state = State::Locked;
}

LockedFolder::~LockedFolder() {
    // Closing the descriptor releases the lock.
    closeFileLock(static_cast<int>(m_handle), m_generation);
}

bool appendToFile(const char* path, ByteView bytes, Folders folders) {
    const std::optional<Place> place = followedPlace(path, folders);
    if (!place || !isPrivateFolder(place->folder.get()) || !hasSteadyAncestors(place->folder.get())) return false;
    Descriptor file = openLog(*place);
    if (!file.isOpen()) return false;
    const bool written = writeAll(file.get(), bytes);
    return close(file.take()) == 0 && written;
}

}  // namespace Halyard::platform
