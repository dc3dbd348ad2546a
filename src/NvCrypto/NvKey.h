#pragma once

#include "NvCrypto/NvCryptoBase.h"

namespace Halyard {

/// Key pairs that need no domain parameters, in the forms of NvSign.
class NvKey : public NvCryptoBase {
public:
    NvKey() : NvCryptoBase("NvKey") {}

    /// If `publicKey` holds data on entry, the new public key may be no longer. 1: unknown code; 2: the engine refused.
    int GenerateKeyPair(int code, ByteString& privateKey, ByteString& publicKey);
};

}  // namespace Halyard
