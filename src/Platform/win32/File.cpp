#include "Platform/File.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "Platform/win32/Win32.h"
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

namespace Halyard::platform {
namespace {

bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

/// Text of the ANSI code page, as every path reaches the library, in UTF-16; nothing for bytes that are no text of it.
std::wstring widen(std::string_view text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), chunkOf(text.size()), nullptr, 0);
    if (size <= 0) return {};
    std::wstring wide(static_cast<size_t>(size), L'\0');
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), chunkOf(text.size()), wide.data(), size) != size)
        return {};
    return wide;
}

/// A name that Windows opens as a device in every folder (CON, NUL, COM1, COM0, the superscript COM\u00b9 ...),
/// whatever its extension or stream ("NUL.txt", "NUL:").
bool isDeviceName(std::wstring_view name) {
    name = name.substr(0, name.find_first_of(L".:"));
    while (!name.empty() && name.back() == L' ') name.remove_suffix(1);
    std::wstring upper(name);
    for (wchar_t& c : upper) c = c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
        if (upper == device) return true;
    }
    const auto isPortNumber = [](wchar_t c) {
        return (c >= L'0' && c <= L'9') || c == L'\u00b9' || c == L'\u00b2' || c == L'\u00b3';
    };
    return upper.size() == 4 && (upper.starts_with(L"COM") || upper.starts_with(L"LPT")) && isPortNumber(upper[3]);
}

/// The one form in which the file layer hands a path to Windows: whole (GetFullPathNameW, as Windows itself would
/// complete it against the current folder and drive) and in the long form "\\?\X:\...", so that no path is too long
/// for the system while a file of it can be stored, the library's temporary names beside it included. A path on a
/// drive alone is taken: nothing (an empty text) for one that begins with two separators, which would name a share, a
/// device or a long form of the caller's, for one that the current folder takes to a share, and for one with a device
/// among its names.
std::wstring systemPath(std::wstring wide) {
    if (wide.empty() || (wide.size() >= 2 && isSeparator(wide[0]) && isSeparator(wide[1]))) return {};
    // Both separators are Windows' own, but Wine reads a path that begins with '/' as one of its host's.
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return {};
    std::wstring full(size, L'\0');
    size = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (size == 0 || size >= full.size()) return {};
    full.resize(size);
    if (full.size() < 3 || full[1] != L':' || full[2] != L'\\') return {};
    for (size_t at = 3; at < full.size();) {
        const size_t end = std::min(full.find(L'\\', at), full.size());
        if (isDeviceName(std::wstring_view(full).substr(at, end - at))) return {};
        at = end + 1;
    }
    return L"\\\\?\\" + full;
}

std::wstring systemPath(std::string_view path) {
    return systemPath(widen(path));
}

/// `relative` below the folder `base`, with one separator between them: a base that is empty, or a separator alone,
/// is the current drive's root. A relative name with a drive of its own ("C:name", below the current folder of drive
/// C) is below no base: it is taken as the system takes it when the base is the current folder "." that a name
/// without a folder has, and refused below any other, so that a file is read where its existence was checked.
std::wstring systemPathBelow(std::string_view base, std::string_view relative) {
    if (relative.size() >= 2 && relative[1] == ':') return base == "." ? systemPath(relative) : std::wstring();
    std::wstring joined = widen(base);
    if (!base.empty() && joined.empty()) return {};
    if (joined.empty() || !isSeparator(joined.back())) joined += L'\\';
    joined += widen(relative);
    return systemPath(std::move(joined));
}

HANDLE openFile(const std::wstring& path, DWORD access, DWORD sharing, DWORD disposition,
                SECURITY_ATTRIBUTES* security = nullptr) {
    return CreateFileW(path.c_str(), access, sharing, security, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE asHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

bool writeAll(HANDLE file, ByteView bytes) {
    while (!bytes.empty()) {
        DWORD count = 0;
        if (!WriteFile(file, bytes.data(), chunkOf(bytes.size()), &count, nullptr) || count == 0) return false;
        bytes = bytes.from(count);
    }
    return true;
}

bool isLink(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

using SecurityDescriptor = std::unique_ptr<void, decltype(&LocalFree)>;

/// Protected from the folder's inherited entries, full access for the owner alone, as mode 0600 is.
SecurityDescriptor ownerOnly() {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P(A;;FA;;;OW)", SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
        descriptor = nullptr;
    }
    return {descriptor, &LocalFree};
}

/// A file that only its owner may open: the access list of the target is never taken over, since the target may be
/// another user's.
HANDLE createPrivate(const std::wstring& path) {
    const SecurityDescriptor descriptor = ownerOnly();
    if (!descriptor) return INVALID_HANDLE_VALUE;
    SECURITY_ATTRIBUTES security{.nLength = sizeof security, .lpSecurityDescriptor = descriptor.get()};
    return CreateFileW(path.c_str(), GENERIC_WRITE, 0, &security, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
}

/// The folder of a path in the system's form, with its separator.
std::wstring folderOf(const std::wstring& path) {
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

/// A handle that closes itself.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle) : m_handle(handle) {}
    OwnedHandle(OwnedHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() {
        if (isOpen()) CloseHandle(m_handle);
    }

    bool isOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }
    /// Hands the handle over, to be closed by its new holder.
    HANDLE take() { return std::exchange(m_handle, INVALID_HANDLE_VALUE); }

private:
    HANDLE m_handle;
};

/// The attributes of an open file and, when it is a reparse point, the kind of that point.
FILE_ATTRIBUTE_TAG_INFO attributesOf(HANDLE file) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (GetFileInformationByHandleEx(file, FileAttributeTagInfo, &info, sizeof info)) return info;
    // Where the kind cannot be asked for, every reparse point counts as a link.
    BY_HANDLE_FILE_INFORMATION plain{};
    if (!GetFileInformationByHandle(file, &plain)) return {FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_SYMLINK};
    return {plain.dwFileAttributes, IO_REPARSE_TAG_SYMLINK};
}

/// A symbolic link or a junction, which names another place; other reparse points, such as the placeholders of a
/// cloud folder, are the files that they stand for.
bool isNameSurrogate(HANDLE file) {
    const FILE_ATTRIBUTE_TAG_INFO info = attributesOf(file);
    return (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(info.ReparseTag);
}

bool isNotFound(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool isFolder(HANDLE file) {
    return (attributesOf(file).FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

/// Whether one of the token's users, `kind` (TokenUser or TokenOwner), is `sid`.
bool tokenNames(HANDLE token, TOKEN_INFORMATION_CLASS kind, PSID sid) {
    DWORD size = 0;
    GetTokenInformation(token, kind, nullptr, 0, &size);
    if (size == 0) return false;
    std::vector<u8> information(size);
    if (!GetTokenInformation(token, kind, information.data(), size, &size)) return false;
    // TOKEN_USER and TOKEN_OWNER begin with the SID that they name.
    const PSID named = kind == TokenUser ? reinterpret_cast<const TOKEN_USER*>(information.data())->User.Sid
                                         : reinterpret_cast<const TOKEN_OWNER*>(information.data())->Owner;
    return EqualSid(named, sid);
}

/// Whether an open file, opened with READ_CONTROL, is the caller's: it belongs to the user that the process runs as,
/// or to the owner that the process gives its new files (the Administrators of an elevated process).
bool belongsToCaller(HANDLE file) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const SecurityDescriptor owned(descriptor, &LocalFree);
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    const OwnedHandle tokenHandle(token);
    return tokenNames(token, TokenUser, owner) || tokenNames(token, TokenOwner, owner);
}

/// The folders of a path, held open one at a time from its root without sharing the right to delete, so that none of
/// them can be renamed, removed or replaced by a junction while the file is written; a folder that is a link or a
/// junction is refused, whoever made it, since Windows gives no handle-relative opens to judge its owner by.
class HeldFolders {
public:
    /// Whether the walk stopped at a folder that has no name at all, rather than at one that it refused.
    bool isMissing() const { return m_isMissing; }

    /// False when a folder is missing (and not made), no folder, or a link or a junction. `path` is in the system's
    /// form, which names no folder twice and no "." or "..".
    bool walk(const std::wstring& path, Folders missing) {
        // "\\?\X:\", the drive's root, is no folder of the walk.
        constexpr size_t kRootLength = 7;
        if (path.size() < kRootLength) return false;
        const size_t last = path.find_last_of(L'\\');
        for (size_t at = path.find(L'\\', kRootLength); at != std::wstring::npos && at <= last;
             at = path.find(L'\\', at + 1)) {
            if (!hold(path.substr(0, at), missing)) return false;
        }
        return true;
    }

private:
    bool hold(const std::wstring& folder, Folders missing) {
        const auto open = [&] {
            return OwnedHandle(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING,
                                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        };
        OwnedHandle handle = open();
        if (!handle.isOpen() && isNotFound(GetLastError())) {
            m_isMissing = missing == Folders::Existing;
            if (!m_isMissing && (CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS))
                handle = open();
        }
        if (!handle.isOpen() || !isFolder(handle.get()) || isNameSurrogate(handle.get())) return false;
        m_held.push_back(std::move(handle));
        return true;
    }

    std::vector<OwnedHandle> m_held;
    bool m_isMissing = false;
};

/// A name that the folder search gives, as the library's narrow names are compared: only the library's temporary
/// names matter here, and they are ASCII.
std::string asciiName(const wchar_t* name) {
    std::string narrow;
    for (; *name != L'\0'; ++name) narrow += *name < 0x80 ? static_cast<char>(*name) : '?';
    return narrow;
}

/// Removes the copies of killed writers from the folder of `path`, which the caller holds.
void sweep(const std::wstring& path) {
    const std::wstring folder = folderOf(path);
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L".lark*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<u64>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    constexpr u64 kTicksPerSecond = 10'000'000;
    do {
        const bool isPlainFile =
            (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
        const bool isOld =
            ticks(found.ftLastWriteTime) + static_cast<u64>(kLeftoverAge) * kTicksPerSecond <= ticks(now);
        if (isPlainFile && isOld && detail::isTemporaryName(asciiName(found.cFileName))) {
            DeleteFileW((folder + found.cFileName).c_str());
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

/// Windows has no unnamed files: the sibling carries the library's temporary name, and what a killed writer leaves
/// is removed by the next writer in the folder. The long form leaves room for that name beside any file.
WriteResult writeThroughSibling(const std::wstring& path, ByteView contents) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return WriteResult::CannotCreate;
    }
    sweep(path);
    const std::wstring sibling = folderOf(path) + widen(detail::temporarySibling(""));
    HANDLE file = createPrivate(sibling);
    if (file == INVALID_HANDLE_VALUE) return WriteResult::CannotCreate;
    const bool stored = writeAll(file, contents) && FlushFileBuffers(file);
    const bool complete = CloseHandle(file) && stored;
    // MoveFileEx replaces a link itself, never the file that it names.
    if (complete && MoveFileExW(sibling.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        return WriteResult::Written;
    }

    DeleteFileW(sibling.c_str());
    return complete ? WriteResult::CannotCreate : WriteResult::CannotWrite;
}

std::optional<FileIdentity> identityOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber, (u64{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

/// A file below a walk of its folders, in the system's form: the name itself is opened, so that a link or a junction
/// in its place is seen and refused, whoever made it.
std::intptr_t openBelowHeld(const std::wstring& path, bool& isMissing) {
    HeldFolders held;
    if (path.empty() || !held.walk(path, Folders::Existing)) {
        isMissing = held.isMissing();
        return -1;
    }
    OwnedHandle file(CreateFileW(path.c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                 nullptr));
    if (!file.isOpen()) {
        isMissing = isNotFound(GetLastError());
        return -1;
    }
    if (isNameSurrogate(file.get()) || isFolder(file.get()) || GetFileType(file.get()) != FILE_TYPE_DISK ||
        !belongsToCaller(file.get())) {
        return -1;
    }
    return reinterpret_cast<std::intptr_t>(file.take());
}

WriteResult replaceInHeldFolder(const std::wstring& path, ByteView contents, Folders folders) {
    HeldFolders held;
    // Links are not followed here, whoever made them: creating one takes a privilege that users rarely have.
    if (path.empty() || !held.walk(path, folders) || isLink(path)) return WriteResult::CannotCreate;
    return writeThroughSibling(path, contents);
}

}  // namespace

const char* pathSeparators() {
    return "/\\";
}

bool fileExists(const char* path) {
    const std::wstring name = systemPath(ByteView(path).text());
    return !name.empty() && GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isLocalFolder(std::string_view path) {
    return !systemPathBelow(path, "").empty();
}

int lastFileError() {
    return static_cast<int>(GetLastError());
}

bool removeFile(const char* path) {
    const std::wstring name = systemPath(ByteView(path).text());
    HeldFolders folders;
    return !name.empty() && folders.walk(name, Folders::Existing) && DeleteFileW(name.c_str());
}

RemoveResult removeFileIf(const char* path, const FileIdentity& opened) {
    const std::wstring name = systemPath(ByteView(path).text());
    HeldFolders folders;
    if (name.empty() || !folders.walk(name, Folders::Existing)) return RemoveResult::Failed;
    // The name is opened itself, and what is removed is what that handle holds: no writer can put another file in
    // its place until the handle is closed.
    constexpr DWORD kSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    OwnedHandle named(CreateFileW(name.c_str(), DELETE | FILE_READ_ATTRIBUTES, kSharing, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!named.isOpen()) return isNotFound(GetLastError()) ? RemoveResult::Changed : RemoveResult::Failed;
    std::optional<FileIdentity> identity = identityOf(named.get());
    if (isNameSurrogate(named.get())) {
        OwnedHandle target(openFile(name, FILE_READ_ATTRIBUTES, kSharing, OPEN_EXISTING));
        identity = target.isOpen() ? identityOf(target.get()) : std::nullopt;
    }
    if (!identity) return RemoveResult::Failed;
    if (*identity != opened) return RemoveResult::Changed;
    FILE_DISPOSITION_INFO disposition{.DeleteFile = TRUE};
    return SetFileInformationByHandle(named.get(), FileDispositionInfo, &disposition, sizeof disposition)
               ? RemoveResult::Removed
               : RemoveResult::Failed;
}

InputFile::InputFile(const char* path) : m_handle(kClosed) {
    const std::wstring name = systemPath(ByteView(path).text());
    if (name.empty()) return;
    m_handle = reinterpret_cast<std::intptr_t>(
        openFile(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING));
}

InputFile::InputFile(const char* base, std::string_view relative) : m_handle(kClosed) {
    m_handle = openBelowHeld(systemPathBelow(ByteView(base).text(), relative), m_isMissing);
}

InputFile::~InputFile() {
    if (isOpen()) CloseHandle(asHandle(m_handle));
}

std::optional<FileIdentity> InputFile::identity() const {
    if (!isOpen()) return std::nullopt;
    return identityOf(asHandle(m_handle));
}

std::optional<u64> InputFile::size() const {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(asHandle(m_handle), &size)) return std::nullopt;
    return static_cast<u64>(size.QuadPart);
}

std::optional<size_t> InputFile::read(u8* buffer, size_t size) {
    size_t filled = 0;
    for (DWORD count = 1; filled < size && count > 0; filled += count) {
        if (!ReadFile(asHandle(m_handle), buffer + filled, chunkOf(size - filled), &count, nullptr))
            return std::nullopt;
    }
    return filled;
}

WriteResult replaceFile(const char* path, ByteView contents, Folders folders) {
    return replaceInHeldFolder(systemPath(ByteView(path).text()), contents, folders);
}

WriteResult replaceFileBelow(const char* base, std::string_view relative, ByteView contents) {
    const size_t separator = relative.find_last_of(pathSeparators());
    if (relative.empty() || separator == relative.size() - 1) return WriteResult::CannotCreate;
    return replaceInHeldFolder(systemPathBelow(ByteView(base).text(), relative), contents, Folders::Made);
}

void removeLeftoversBeside(const char* path) {
    const std::wstring name = systemPath(ByteView(path).text());
    HeldFolders held;
    if (name.empty() || !held.walk(name, Folders::Existing)) return;
    sweep(name);
}

bool isPrivateFolder(const char* path) {
    const std::wstring folder = systemPathBelow(ByteView(path).text(), "");
    HeldFolders folders;
    return !folder.empty() && folders.walk(folder, Folders::Existing);
}

LockedFolder::LockedFolder(const char* base, std::string_view relative, int waitSeconds) {
    std::wstring folder = systemPathBelow(ByteView(base).text(), relative);
    if (folder.empty()) return;
    if (!folder.ends_with(L'\\')) folder += L'\\';
    HeldFolders held;
    if (!held.walk(folder, Folders::Made)) return;
    // Windows cannot lock a folder: a file in it that nobody else may open stands for it.
    const SecurityDescriptor descriptor = ownerOnly();
    if (!descriptor) return;
    SECURITY_ATTRIBUTES security{.nLength = sizeof security, .lpSecurityDescriptor = descriptor.get()};
    const std::wstring lock = folder + widen(kLockName);
    OwnedHandle file(CreateFileW(lock.c_str(), GENERIC_READ | GENERIC_WRITE | READ_CONTROL,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, &security, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.isOpen()) return;
    if (isNameSurrogate(file.get()) || isFolder(file.get()) || !belongsToCaller(file.get())) {
        m_state = State::NotPrivate;
        return;
    }
    const ULONGLONG giveUpAt = GetTickCount64() + static_cast<ULONGLONG>(waitSeconds) * 1000;
    for (;;) {
        OVERLAPPED whole{};
        if (LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) break;
        if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING) return;
        if (GetTickCount64() >= giveUpAt) {
            m_state = State::Busy;
            return;
        }
        constexpr DWORD kPauseMilliseconds = 2;
        Sleep(kPauseMilliseconds);
    }
    m_handle = reinterpret_cast<std::intptr_t>(file.take());
    m_state = State::Locked;
}

LockedFolder::~LockedFolder() {
    if (m_handle != kClosed) CloseHandle(asHandle(m_handle));
}

bool appendToFile(const char* path, ByteView bytes, Folders folders) {
    const std::wstring name = systemPath(ByteView(path).text());
    HeldFolders held;
    if (name.empty() || !held.walk(name, folders)) return false;
    const SecurityDescriptor descriptor = ownerOnly();
    if (!descriptor) return false;
    SECURITY_ATTRIBUTES security{.nLength = sizeof security, .lpSecurityDescriptor = descriptor.get()};
    // The name itself is opened, so that a link in its place is seen and refused rather than written through.
    const OwnedHandle opened(CreateFileW(name.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | READ_CONTROL,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &security, OPEN_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    // Another user's file, or a second name of some file of the caller's, is no log.
    BY_HANDLE_FILE_INFORMATION information{};
    if (!opened.isOpen() || isNameSurrogate(opened.get()) || isFolder(opened.get()) ||
        !GetFileInformationByHandle(opened.get(), &information) || information.nNumberOfLinks != 1 ||
        !belongsToCaller(opened.get())) {
        return false;
    }
    HANDLE file = opened.get();

    static SRWLOCK appending = SRWLOCK_INIT;  // Wine seeks and writes in two steps, so threads would overwrite lines
    AcquireSRWLockExclusive(&appending);
    const bool written = writeAll(file, bytes);
    ReleaseSRWLockExclusive(&appending);
    return written;
}

}  // namespace Halyard::platform
