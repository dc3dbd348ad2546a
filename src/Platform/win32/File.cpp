#include "Platform/File.h"

#include <memory>

#include "Platform/win32/Win32.h"
// After windows.h, which it needs.
#include <sddl.h>

namespace Halyard::platform {
namespace {

HANDLE openFile(const char* path, DWORD access, DWORD sharing, DWORD disposition,
                SECURITY_ATTRIBUTES* security = nullptr) {
    return CreateFileA(path, access, sharing, security, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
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

bool isLink(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

/// A file that only its owner may open, as mode 0600 is: the access list of the target is never taken over, since
/// the target may be another user's.
HANDLE createPrivate(const char* path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // Protected from the folder's inherited entries, full access for the owner alone.
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P(A;;FA;;;OW)", SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
        return INVALID_HANDLE_VALUE;
    }
    const std::unique_ptr<void, decltype(&LocalFree)> owned(descriptor, &LocalFree);
    SECURITY_ATTRIBUTES security{.nLength = sizeof security, .lpSecurityDescriptor = descriptor};
    return CreateFileA(path, GENERIC_WRITE, 0, &security, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
}

std::string folderOf(std::string_view path) {
    const size_t separator = path.find_last_of(pathSeparators());
    return std::string(path.substr(0, separator == std::string_view::npos ? 0 : separator + 1));
}

/// Windows has no unnamed files: the sibling carries the library's temporary name, and what a killed writer leaves
/// is removed by the next writer in the folder.
WriteResult writeThroughSibling(const char* path, ByteView contents) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return WriteResult::CannotCreate;
    }
    removeLeftoversBeside(path);
    const std::string sibling = detail::temporarySibling(path);
    HANDLE file = createPrivate(sibling.c_str());
    if (file == INVALID_HANDLE_VALUE) return WriteResult::CannotCreate;
    const bool stored = writeAll(file, contents) && FlushFileBuffers(file);
    const bool complete = CloseHandle(file) && stored;
    // MoveFileEx replaces a link itself, never the file that it names.
    if (complete && MoveFileExA(sibling.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
        return WriteResult::Written;
    }

    removeFile(sibling.c_str());
    return complete ? WriteResult::CannotCreate : WriteResult::CannotWrite;
}

}  // namespace

const char* pathSeparators() {
    return "/\\";
}

bool fileExists(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

int lastFileError() {
    return static_cast<int>(GetLastError());
}

bool removeFile(const char* path) {
    return DeleteFileA(path);
}

bool makeDirectory(const char* path) {
    return CreateDirectoryA(path, nullptr);
}

InputFile::InputFile(const char* path)
    : m_handle(reinterpret_cast<std::intptr_t>(
          openFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING))) {}

InputFile::~InputFile() {
    if (isOpen()) CloseHandle(asHandle(m_handle));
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

WriteResult replaceFile(const char* path, ByteView contents) {
    // Links are not followed here, whoever made them: creating one takes a privilege that users rarely have.
    if (isLink(GetFileAttributesA(path))) return WriteResult::CannotCreate;
    return writeThroughSibling(path, contents);
}

WriteResult replaceFileBelow(const char* base, std::string_view relative, ByteView contents) {
    std::string path = base;
    for (size_t end = relative.find_first_of(pathSeparators()); end != std::string_view::npos;
         end = relative.find_first_of(pathSeparators())) {
        path += '/';
        path += relative.substr(0, end);
        relative.remove_prefix(end + 1);
        CreateDirectoryA(path.c_str(), nullptr);
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || isLink(attributes) ||
            (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return WriteResult::CannotCreate;
        }
    }
    if (relative.empty()) return WriteResult::CannotCreate;
    path += '/';
    path += relative;
    return writeThroughSibling(path.c_str(), contents);
}

void removeLeftoversBeside(const char* path) {
    const std::string folder = folderOf(path);
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((folder + ".lark*").c_str(), &found);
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
        if (isPlainFile && isOld && detail::isTemporaryName(found.cFileName)) {
            DeleteFileA((folder + found.cFileName).c_str());
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

bool appendToFile(const char* path, ByteView bytes) {
    HANDLE file = openFile(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) return false;

    static SRWLOCK appending = SRWLOCK_INIT;  // Wine seeks and writes in two steps, so threads would overwrite lines
    AcquireSRWLockExclusive(&appending);
    const bool written = writeAll(file, bytes);
    ReleaseSRWLockExclusive(&appending);
    return CloseHandle(file) && written;
}

}  // namespace Halyard::platform
