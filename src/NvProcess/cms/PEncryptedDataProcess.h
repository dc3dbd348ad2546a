#pragma once

#include "NvProcess/cms/CmsDecryptor.h"

namespace Halyard {

/// Opens an EncryptedData (RFC 5652, 8), bare or wrapped, with the key that the owner puts into m_bsKey.
class PEncryptedDataProcess : public CmsDecryptor {
public:
    PEncryptedDataProcess() : CmsDecryptor("PEncryptedDataProcess") {}

    /// 1 to 6: not an EncryptedData of version 0; 7 to 15: the cipher or IV cannot be used; 16: no content;
    /// 17: decryption failed.
    int parseEncryptedData(ByteView der);

    ByteString m_bsContent;
};

}  // namespace Halyard
