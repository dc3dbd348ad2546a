#pragma once

#include <optional>

namespace Halyard {

/// The bits of a hash argument, and of LarkApiContext::nHashAlg, that hold the code; flags lie above them.
constexpr int kHashCodeMask = 0xFFFF;

/// The toolkit's code for a LARK_HASH_* code: 0 for LARK_HASH_DEFAULT, none for an unknown one.
std::optional<int> toolkitHashOf(int apiCode);

}  // namespace Halyard
