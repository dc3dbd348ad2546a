#pragma once

#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// EncryptedPrivateKeyInfo ::= SEQUENCE {                            (RFC 5208, 6)
///     encryptionAlgorithm  AlgorithmIdentifier,
///     encryptedData        OCTET STRING }
class REncryptedPrivateKeyInfo : public SETCodeBase {
public:
    REncryptedPrivateKeyInfo() : SETCodeBase("REncryptedPrivateKeyInfo") {}
    /// Decodes a copy of `der`; the result is in status().
    explicit REncryptedPrivateKeyInfo(ByteView der) : REncryptedPrivateKeyInfo() { m_nStatus = fromASN1Object(der); }

    void setEncryptedData(ByteView ciphertext) { m_encryptedData.setValue(ciphertext); }

    RAlgorithmIdentifier m_encryptionAlgorithm;
    ASN1OctetString m_encryptedData;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
