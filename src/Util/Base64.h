#pragma once

#include "Util/ByteString.h"

namespace Halyard {

/// The standard alphabet with padding and without line breaks (RFC 4648, 4).
ByteString base64Encode(ByteView bytes);

/// 0; or 1, with `out` unchanged, for a length that is no multiple of 4 or a character outside the alphabet, white
/// space included. `text` may lie in `out`.
int base64Decode(ByteView text, ByteString& out);

}  // namespace Halyard
