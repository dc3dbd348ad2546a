#pragma once

#include "NvCrypto/NvCryptoBase.h"

namespace Halyard {

class NvRandom : public NvCryptoBase {
public:
    NvRandom() : NvCryptoBase("NvRandom") {}

    /// `length` random bytes, none for a length below 1. The code is alg::kRandom.
    /// 1: unknown code, `random` untouched; 2: no memory; 3: the generator failed. After 2 and 3 `random` is empty.
    int GenerateRandom(int code, int length, ByteString& random);
};

}  // namespace Halyard
