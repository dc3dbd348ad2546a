#pragma once

#include "NvProcess/cms/CmsEncryptor.h"

namespace Halyard {

/// Builds an EncryptedData (RFC 5652, 8) under a key and IV that the owner sets.
class PEncryptedData : public CmsEncryptor {
public:
    PEncryptedData() : CmsEncryptor("PEncryptedData", alg::kSeed) { m_wrapped = true; }

    /// 1 to 3: no key, cipher or IV; 5: the cipher and mode have no identifier; 7: the key or IV does not suit the
    /// cipher, or encryption failed.
    int makeEncryptedData(ByteString& der);
};

}  // namespace Halyard
