#pragma once

#include "CryptoCore/cipher/Cipher.h"
#include "CryptoCore/hash/Digest.h"

namespace Halyard {

/// The CBC-MAC of ISO 9797-1 (algorithm 1) with DES. A last partial block is filled with zeros; no data give zeros.
class DesMac {
public:
    static constexpr size_t kKeyLength = kDesKeyLength;

    /// Takes the first kKeyLength bytes, which must be there. False for a weak key.
    [[nodiscard]] bool setKey(ByteView key) { return m_des.setKey(key); }
    Digest compute(ByteView data);

private:
    Cipher m_des{kDesAlgorithm};
};

}  // namespace Halyard
