#pragma once

#include "LarkApi/ApiCall.h"

// A handle's symmetric session: the cipher, key and IV of LARK_CRYPT_Encrypt, and of the last CMS message that was
// encrypted or decrypted.

namespace Halyard {

inline bool hasSession(const LarkApiContext& ctx) {
    return ctx.nSessionAlg != 0 && ctx.nSessionMode != 0 && !ctx.pSessionKey.empty();
}

/// Replaces the session, whose own key and IV may be passed, and starts the change-IV chain afresh. The codes are the
/// toolkit's. Without an IV the one before stays.
void setSessionKey(ApiCall& call, int algorithm, int cipherMode, ByteView key, ByteView iv);

}  // namespace Halyard
