#pragma once

#include "ASN1Pkix/cmp/RCertOrEncCert.h"

namespace Halyard {

/// CertifiedKeyPair ::= SEQUENCE {                                   (RFC 4210, 5.3.4)
///     certOrEncCert    CertOrEncCert,
///     privateKey       [0] EXPLICIT EncryptedValue OPTIONAL,
///     publicationInfo  [1] EXPLICIT PKIPublicationInfo OPTIONAL }  -- noted, but not read
class RCertifiedKeyPair : public SETCodeBase {
public:
    static constexpr unsigned kHasPrivateKey = 0x01;
    static constexpr unsigned kHasPublicationInfo = 0x02;

    RCertifiedKeyPair() : SETCodeBase("RCertifiedKeyPair") {}

    RCertOrEncCert m_certOrEncCert;
    REncryptedValue m_privateKey;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
