#pragma once

#include "Util/ByteString.h"

namespace Halyard {

/// What the content of a message is encrypted with, in the toolkit's codes. The padding is always that of PKCS#5.
struct ContentCipher {
    int m_nSymmetricAlg = 0;
    int m_nEncryptionMode = 0;
    ByteString m_bsKey;
    ByteString m_bsIV;
};

}  // namespace Halyard
