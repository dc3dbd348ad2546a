#pragma once

#include <optional>

#include "LarkApi/ApiCall.h"

// The LARK_CIPHER_* codes. A check reports its own failure and returns the status.

namespace Halyard {

/// The toolkit's code of a cipher; NvEncrypt tells its lengths. LARK_ERR_UNSUPPORTED_CIPHER.
int checkSymmetricKeyIV(ApiCall& call, unsigned apiCode, int& algorithm);
/// The same, and the key and IV must be exactly as long as it takes. LARK_ERR_BAD_KEY_LENGTH, LARK_ERR_BAD_IV_LENGTH.
int checkSymmetricKeyIV(ApiCall& call, unsigned apiCode, int& algorithm, ByteView key, ByteView iv);
/// The same for the engine's key state in place of a key.
int checkKeyStateAndIV(ApiCall& call, unsigned apiCode, int& algorithm, ByteView keyState, ByteView iv);

/// The other way; none for a cipher that only messages can name.
std::optional<unsigned> apiCipherOf(int algorithm);

}  // namespace Halyard
