#pragma once

#include "CryptoCore/hash/Hash.h"
#include "NvCrypto/NvCryptoBase.h"

namespace Halyard {

class NvHash : public NvCryptoBase {
public:
    NvHash() : NvCryptoBase("NvHash") {}

    /// Digests `data`, then the digest again until `repeat` digests are taken. `digest` changes only on success.
    /// 1: unknown code; 4: the engine refused.
    int DigestData(int code, ByteView data, ByteString& digest, int repeat = 1);

    /// A running hash, for a message in pieces or the loop of a key derivation. It fails as DigestData does, with the
    /// site as the status.
    std::optional<Hash> open(int code);

    /// 0 for a code that names no hash.
    static size_t digestLength(int code);
};

}  // namespace Halyard
