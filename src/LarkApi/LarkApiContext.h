#pragma once

#include <memory>
#include <string>

#include "Util/ByteString.h"
#include "lark/types.h"

namespace Halyard {

/// The longest work directory or configuration path that a handle takes.
constexpr size_t kMaxPathLength = 255;

/// The bits of LarkApiContext::ucOption.
namespace option {
constexpr u8 kRfc3280Validation = 0x01;
}  // namespace option

}  // namespace Halyard

/// What a handle keeps between calls. A family that keeps more than a field or two owns a struct of its own here,
/// declared ahead, so that the families need not see each other's classes.
struct LarkApiContext {
    LarkApiContext();
    ~LarkApiContext();

    std::string szWorkDir;   ///< without a trailing separator
    std::string szConfFile;  ///< empty when there is none
    Halyard::u8 ucLogLevel = 0;

    int nLastError = 0;
    Halyard::ByteString pszLastMsg;

    Halyard::u8 ucOption = Halyard::option::kRfc3280Validation;
    /// The toolkit code of the hash chosen with LARK_API_SetHashAlgo, perhaps with LARK_HASH_PREHASHED; below 1 the
    /// hash follows the key or certificate.
    int nHashAlg = -1;
};
