#pragma once

#include "CryptoCore/mac/Hmac.h"
#include "NvCrypto/NvCryptoBase.h"

namespace Halyard {

/// HMAC and DES-MAC. The latter always pads with 1 to 8 zero bytes, so aligned data gets a whole block.
class NvMac : public NvCryptoBase {
public:
    NvMac() : NvCryptoBase("NvMac") {}

    /// `mac` changes only on success. 1: unknown code; 10: the engine refused.
    int GenerateMAC(int code, ByteView key, ByteView data, ByteString& mac);
    /// Compares in constant time. 1: unknown code; 2: a mismatch, or the engine refused.
    int VerifyMAC(int code, ByteView key, ByteView data, ByteView mac);

    /// A keyed HMAC for the loop of a key derivation. It fails as GenerateMAC does, with the site as the status;
    /// DES-MAC is refused.
    std::optional<Hmac> openHmac(int code, ByteView key);
};

}  // namespace Halyard
