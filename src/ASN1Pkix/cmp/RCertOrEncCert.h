#pragma once

#include "ASN1Pkix/cmp/REncryptedValue.h"
#include "ASN1Pkix/x509/RCertificate.h"

namespace Halyard {

/// CertOrEncCert ::= CHOICE {                                        (RFC 4210, 5.3.4)
///     certificate    [0] EXPLICIT Certificate,
///     encryptedCert  [1] EXPLICIT EncryptedValue }
class RCertOrEncCert : public SETCodeBase {
public:
    // An alternative is its tag number.
    static constexpr unsigned kCertificate = 0;
    static constexpr unsigned kEncryptedCert = 1;
    static constexpr unsigned kNothingChosen = 0xFF;

    RCertOrEncCert() : SETCodeBase("RCertOrEncCert") { m_ucBitMask = kNothingChosen; }

    /// The certificate's octets as they were received. Status 1 for the other alternative.
    ByteView getCertificate();

    RCertificate m_certificate;
    REncryptedValue m_encryptedCert;

private:
    int decode(ByteView der, Copy copy) override;
    int decodeCertificate(ByteView der, Copy copy);

    Octets m_received;
};

}  // namespace Halyard
