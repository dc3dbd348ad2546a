#include "Util/WholeFile.h"

#include <new>
#include <string>

#include "Platform/File.h"

namespace Halyard {
namespace {

constexpr size_t kLongPath = 512;

int readWhole(platform::InputFile& file, ByteString& out, u64 limit) {
    if (!file.isOpen()) return file.isMissing() ? kNoCacheFile : 2;
    const std::optional<u64> size = file.size();
    if (!size) return 3;
    if (*size > ByteString::kMaxLength || *size > limit) return kFileTooLarge;

    ByteString contents;
    try {
        contents = ByteString::forOverwrite(*size);
    } catch (const std::bad_alloc&) {
        return kFileTooLarge;
    }
    const std::optional<size_t> count = file.read(contents.data(), contents.size());
    if (!count) return 5;
    if (*count != contents.size()) return 6;
    out.swap(contents);
    return 0;
}

}  // namespace

int readWholeFile(const char* path, ByteString& out, u64 limit) {
    platform::InputFile file(path ? path : "");
    return readWhole(file, out, limit);
}

int readWholeFile(const char* path, ByteString& out, u64 limit, platform::FileIdentity& identity) {
    platform::InputFile file(path ? path : "");
    const std::optional<platform::FileIdentity> known = file.identity();
    if (file.isOpen() && !known) return 3;
    const int result = readWhole(file, out, limit);
    if (result == 0) identity = *known;
    return result;
}

int writeWholeFile(const char* path, ByteView data) {
    using platform::WriteResult;
    const std::string_view name = ByteView(path).text();
    if (name.empty()) return 1;

    WriteResult result = platform::replaceFile(path, data);
    if (result == WriteResult::CannotCreate) {
        if (name.size() >= kLongPath) return 3;
        result = platform::replaceFile(path, data, platform::Folders::Made);
    }
    if (result == WriteResult::CannotCreate) return 5;
    return result == WriteResult::CannotWrite ? 6 : 0;
}

int writeCacheFile(const std::string& workDir, std::string_view relative, ByteView data) {
    using platform::WriteResult;
    // What readCacheFile would not read is not written either.
    if (data.size() > kMaxCacheFileSize) return 6;
    const std::string base = workDir.empty() ? "/" : workDir;
    const WriteResult result = platform::replaceFileBelow(base.c_str(), relative, data);
    if (result == WriteResult::CannotCreate) return 5;
    return result == WriteResult::CannotWrite ? 6 : 0;
}

int readTrustedFile(const char* path, ByteString& out, u64 limit) {
    const std::string_view name = ByteView(path).text();
    const size_t separator = name.find_last_of(platform::pathSeparators());
    std::string folder(separator == std::string_view::npos ? "." : name.substr(0, separator));
    // The root itself, as "/" or "C:\", keeps its separator.
    if (folder.empty() || folder.ends_with(':')) folder = name.substr(0, separator + 1);
    const std::string_view file = separator == std::string_view::npos ? name : name.substr(separator + 1);
    if (file.empty()) return 2;
    platform::InputFile input(folder.c_str(), file);
    return readWhole(input, out, limit);
}

int readCacheFile(const std::string& workDir, std::string_view relative, ByteString& out) {
    platform::InputFile file(workDir.empty() ? "/" : workDir.c_str(), relative);
    return readWhole(file, out, kMaxCacheFileSize);
}

}  // namespace Halyard
