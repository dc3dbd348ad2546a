#pragma once

#include <string>

#include "Platform/File.h"
#include "Util/ByteString.h"

namespace Halyard {

/// 0; 2 the file cannot be opened; 3 its size is unknown; 4 it is larger than `limit`, or too large for memory or for a
/// byte string, which is known before anything is read; 5 reading failed; 6 it ended before its size. A failure leaves
/// `out` unchanged.
int readWholeFile(const char* path, ByteString& out, u64 limit = ByteString::kMaxLength);
/// As readWholeFile, and gives the identity of the file that was read, by which removeFileIf knows it.
int readWholeFile(const char* path, ByteString& out, u64 limit, platform::FileIdentity& identity);

/// Writes the file whole or not at all, creating the missing directories of its path.
/// 0; 1 the path is empty; 3 the file cannot be created and the path has 512 characters or more; 5 it cannot be
/// created; 6 writing failed.
int writeWholeFile(const char* path, ByteView data);

/// Writes a file of the work directory `workDir` at `relative`, which the library names, as writeWholeFile does; a
/// folder on the way that is a link is refused, and a link in the file's place is replaced. 0; 5 it cannot be created;
/// 6 writing failed, or `data` is larger than kMaxCacheFileSize, which readCacheFile would not read.
int writeCacheFile(const std::string& workDir, std::string_view relative, ByteView data);

/// The code of readWholeFile and its kin for a file larger than the limit.
constexpr int kFileTooLarge = 4;

/// Reads the file at `path` as readWholeFile does up to `limit`, but only a regular file of the caller's or root's,
/// reached through no link that another user could change: a folder on the way and the file's own name are walked as
/// a written path is. Another user's file, or one reached through such a link, is not read (2).
int readTrustedFile(const char* path, ByteString& out, u64 limit);

/// The largest cache file of a work directory that is read, refused before reading: the certificates of a CA path or
/// of a service, and a trust list, are far smaller. A larger file is somebody else's and counts as missing.
constexpr u64 kMaxCacheFileSize = u64{1} << 20;

/// The code of readCacheFile for a file that is not there at all.
constexpr int kNoCacheFile = 1;

/// Reads a file of the work directory `workDir` at `relative`, which the library names, as readWholeFile does up to
/// kMaxCacheFileSize, but reached as writeCacheFile reaches it: only a regular file of the caller's or root's counts,
/// reached through no link that another user could change. kNoCacheFile when no name at all stands in its place or in
/// that of a folder on the way, not even a link that names nothing; 2 when a name there is refused.
int readCacheFile(const std::string& workDir, std::string_view relative, ByteString& out);

}  // namespace Halyard
