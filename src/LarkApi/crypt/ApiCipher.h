#pragma once

#include <optional>

#include "LarkApi/ApiCall.h"

// The LARK_CIPHER_* codes. A check reports its own failure and returns the status.

namespace Halyard {

/// The toolkit's code of a cipher; NvEncrypt tells its lengths. LARK_ERR_UNSUPPORTED_CIPHER.
int checkSymmetricKeyIV(ApiCall& call, unsigned apiCode, int& algorithm);
/// The same, and the key and IV must be exactly as long as it takes. LARK_ERR_BAD_KEY_LENGTH, LARK_ERR_BAD_IV_LENGTH.
int checkSymmetricKeyIV(ApiCall& call, unsigned apiCode, int& algorithm, ByteView key, ByteView iv);
/// A chain state as LARK_CRYPT_GetChangedKeyAndIV hands it out: it names what made it, a version octet, the
/// toolkit's code of the cipher (four octets, big-endian) and the mode, before the engine's key state. The round keys
/// of two ciphers can be of one length (DES's and SEED's are), so the length alone never tells whose they are.
ByteString savedKeyState(int algorithm, int mode, ByteView keyState);
/// The same checks for a saved chain state in place of a key: it must name this cipher, its key length and CBC, and
/// the key state behind that must be one of the cipher's (NvEncrypt::isKeyState). `keyState` is then the engine's.
int checkKeyStateAndIV(ApiCall& call, unsigned apiCode, int& algorithm, ByteView saved, ByteView iv,
                       ByteView& keyState);

/// The other way; none for a cipher that only messages can name.
std::optional<unsigned> apiCipherOf(int algorithm);

}  // namespace Halyard
