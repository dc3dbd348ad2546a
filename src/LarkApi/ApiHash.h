#pragma once

#include <optional>

#include "Util/ByteString.h"

namespace Halyard {

/// The bits of a hash argument, and of LarkApiContext::nHashAlg, that hold the code; flags lie above them.
constexpr int kHashCodeMask = 0xFFFF;

/// The toolkit's code for a LARK_HASH_* code: 0 for LARK_HASH_DEFAULT, none for an unknown one.
std::optional<int> toolkitHashOf(int apiCode);

/// What RSA signs under PKCS#1 v1.5 (RFC 8017, 9.2), for the digest of a hash that the toolkit knows.
ByteString encodeDigestInfo(int hash, ByteView digest);

}  // namespace Halyard
