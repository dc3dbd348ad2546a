#include "Platform/File.h"

#include <vector>

#include "Platform/win32/Win32.h"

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

/// Creates a file with the access list of `original`, or with the directory's when there is no such file.
HANDLE createLike(const char* path, const char* original) {
    DWORD size = 0;
    GetFileSecurityA(original, DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    std::vector<u8> descriptor(size);
    const bool known =
        size > 0 && GetFileSecurityA(original, DACL_SECURITY_INFORMATION, descriptor.data(), size, &size);
    SECURITY_ATTRIBUTES security{.nLength = sizeof security, .lpSecurityDescriptor = descriptor.data()};
    return openFile(path, GENERIC_WRITE, 0, CREATE_NEW, known ? &security : nullptr);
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
    const std::string sibling = detail::temporarySibling(path);
    HANDLE file = createLike(sibling.c_str(), path);
    if (file == INVALID_HANDLE_VALUE) return WriteResult::CannotCreate;
    const bool stored = writeAll(file, contents) && FlushFileBuffers(file);
    const bool complete = CloseHandle(file) && stored;
    if (complete && MoveFileExA(sibling.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return WriteResult::Written;
    }

    removeFile(sibling.c_str());
    return complete ? WriteResult::CannotCreate : WriteResult::CannotWrite;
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
