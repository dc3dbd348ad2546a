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

/// Whether the file layer takes paths below this folder at all. On Windows it takes a folder on a drive alone, as
/// every path that it opens must be: never one that begins with two separators (a share, a device or a long form), nor
/// one that the current folder takes to a share, nor one with a device's name (CON, NUL, COM1 ...) on the way; the
/// empty text or a separator alone is the current drive's root. On Linux, every folder.
bool isLocalFolder(std::string_view path);

/// Every file that the library writes or deletes is reached through its path one folder at a time, never by the
/// system's own resolution of the whole path: a symbolic link on the way, in a middle folder as in the last name, is
/// followed only when nobody but the caller and root can have made it or can change it. That is, the link belongs to
/// the caller or to root, and so does its folder, which others may not write unless its sticky bit keeps them from
/// removing what is not theirs; a folder of root's that its group may write counts as one that others may write. On
/// Windows no link or junction is crossed, whoever made it, and every folder on the way is held open, so that it
/// cannot be renamed or replaced until the call is over.
enum class Folders : bool {
    Existing,  ///< a missing folder fails the call
    Made,      ///< a missing folder is made, on Linux one that only its owner may enter whatever the umask, only in a
               ///< folder of the caller's or root's that others may not write unless it has the sticky bit, and taken
               ///< only as the one made: the caller's, closed to others and empty when it is reopened
};

/// Removes the name itself, a link as well as a file, from the folder that the walk reaches.
bool removeFile(const char* path);

/// What the system knows a file by, whatever name it has: on Linux its device and inode, on Windows its volume and
/// file index.
struct FileIdentity {
    u64 volume = 0;
    u64 index = 0;
    bool operator==(const FileIdentity&) const = default;
};

enum class RemoveResult { Removed, Changed, Failed };

/// As removeFile, but only while the name still stands for the file `opened` (followed through a link, as InputFile
/// follows it), in the folder as the writers reach it: the name is taken and checked in one step, so that a file that
/// a writer puts in its place meanwhile is never removed (Changed, and that file stays, or the one after it).
RemoveResult removeFileIf(const char* path, const FileIdentity& opened);
/// The system's error code for the file operation that has just failed in this thread.
int lastFileError();

/// A regular file, open for reading and shared with other readers.
class InputFile {
public:
    explicit InputFile(const char* path);
    /// A file below `base` at `relative`, reached as replaceFileBelow reaches its place: `base` is walked by the rule
    /// of Folders, a folder of `relative` that is a link is refused, and a link in the file's place is followed by that
    /// rule. The file must be a regular one of the caller's or root's (on Windows, the caller's, and no link): a file
    /// of another user's, or one reached through a link that another user could change, is not opened.
    InputFile(const char* base, std::string_view relative);
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    bool isOpen() const { return m_handle != kClosed; }
    /// Whether the file was not opened because no name stands in its place, nor in that of a folder on the way: not
    /// even a link that names nothing.
    bool isMissing() const { return m_isMissing; }
    std::optional<u64> size() const;
    std::optional<FileIdentity> identity() const;
    /// The number of bytes read, which falls short of `size` only at the end of the file; nothing after an error.
    std::optional<size_t> read(u8* buffer, size_t size);

private:
    static constexpr std::intptr_t kClosed = -1;

    std::intptr_t m_handle;
    bool m_isMissing = false;
};

enum class WriteResult { Written, CannotCreate, CannotWrite };

/// Gives the file the new contents whole, or leaves it as it was: they go to a new file, which then takes its name, so
/// that no existing file is opened for writing. The new file belongs to the caller with mode 0600 on Linux, whatever
/// the old one had; a file that is no regular one, or read-only, is refused. A symbolic link in the name, as in a
/// folder on the way, is followed by the rule of Folders, and refused otherwise (on Windows always): another user of a
/// shared folder cannot plant one. On Linux the new file has no name until it is complete (O_TMPFILE), so
/// that a writer that is killed leaves no partial copy (one killed between naming the complete copy and its rename
/// leaves that copy); elsewhere its sibling carries the library's temporary name.
WriteResult replaceFile(const char* path, ByteView contents, Folders folders = Folders::Existing);

/// As replaceFile, for a file below `base`, which is walked as a path is and made when it is missing: the folders of
/// `relative` are made when they are missing and refused when they are links, and a link in the file's place is
/// replaced, never written through.
WriteResult replaceFileBelow(const char* base, std::string_view relative, ByteView contents);

/// Removes from the folder of `path` the temporary files of writers that were killed: regular files of the caller
/// that carry the library's temporary name and have not changed for kLeftoverAge.
void removeLeftoversBeside(const char* path);

/// How long a temporary file stands unchanged before it counts as left behind, in seconds: enough for a live writer.
inline constexpr i64 kLeftoverAge = 60;

/// Whether the folder at `path` is one whose names nobody but the caller and root can change: on Linux a folder of
/// theirs that nobody else may write, below folders up to the root that nobody else can change either (the caller's or
/// root's, and written by nobody else unless they have the sticky bit), as the log's folder must be. On Windows, whose
/// folders carry access lists that the library does not judge, a folder that the walk reaches.
bool isPrivateFolder(const char* path);

/// A folder below `base` at `relative` (folders between '/'), held for one writer at a time: the threads and the
/// processes that take the same folder wait for each other, up to `waitSeconds`, until the holder is destroyed (an
/// exclusive lock on a file ".lock" in the folder, which only the caller may open: a link there, or a file that is not
/// the caller's alone, is NotPrivate). `base` is walked as a path is, and the folders of `relative` are made when they
/// are missing and refused when they are links (NotPrivate). It is taken only when `base` and each folder of
/// `relative` can be changed by the caller alone, as isPrivateFolder judges, each checked on the descriptor that the
/// walk holds. Busy when another holder keeps it past `waitSeconds`.
class LockedFolder {
public:
    enum class State { Locked, NotPrivate, Unreachable, Busy };

    static constexpr const char* kLockName = ".lock";

    LockedFolder(const char* base, std::string_view relative, int waitSeconds);
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;
    ~LockedFolder();

    State state() const { return m_state; }

private:
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t m_handle = kClosed;
    u64 m_generation = 0;  ///< of the fork under which the descriptor was opened
    State m_state = State::Unreachable;
};

/// Appends in one write, so that the lines of several writers do not mix. A link in the file's place is followed as in
/// a folder on the way. On Linux the folder that holds the file must be one that nobody but the caller and root may
/// write, below folders up to the root that are the caller's or root's and that others may not write unless they have
/// the sticky bit; an existing file is written only when, checked on the descriptor opened and against the name in the
/// folder, it is a regular file of the caller's with mode 0600 and no other name, and its mode is never changed; a
/// missing one is created (O_EXCL) with mode 0600 whatever the umask. On Windows the file must be the caller's, with no
/// other name and no link.
bool appendToFile(const char* path, ByteView bytes, Folders folders = Folders::Existing);

/// Writes to standard output, in order with what the host program prints.
void writeToConsole(ByteView bytes);

namespace detail {

/// A name in the directory of `path` that no other writer uses.
std::string temporarySibling(std::string_view path);
/// Whether a file name is one that temporarySibling gives: ".lark<thread>-<nanoseconds>".
bool isTemporaryName(std::string_view name);

}  // namespace detail
}  // namespace Halyard::platform
