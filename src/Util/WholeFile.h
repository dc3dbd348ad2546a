#pragma once

#include "Util/ByteString.h"

namespace Halyard {

/// 0; 2 the file cannot be opened; 3 its size is unknown; 4 it is too large for memory or for a byte string;
/// 5 reading failed; 6 it ended before its size. A failure leaves `out` unchanged.
int readWholeFile(const char* path, ByteString& out);

/// Writes the file whole or not at all, creating the missing directories of its path.
/// 0; 1 the path is empty; 3 the file cannot be created and the path has 512 characters or more; 5 it cannot be
/// created; 6 writing failed.
int writeWholeFile(const char* path, ByteView data);

}  // namespace Halyard
