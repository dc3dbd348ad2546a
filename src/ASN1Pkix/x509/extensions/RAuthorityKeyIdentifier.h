#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/x509/RGeneralNames.h"

namespace Halyard {

/// AuthorityKeyIdentifier ::= SEQUENCE {                             (RFC 5280, 4.2.1.1)
///     keyIdentifier              [0] IMPLICIT KeyIdentifier OPTIONAL,
///     authorityCertIssuer        [1] IMPLICIT GeneralNames OPTIONAL,
///     authorityCertSerialNumber  [2] IMPLICIT CertificateSerialNumber OPTIONAL }
///
/// The last two come together or not at all.
class RAuthorityKeyIdentifier : public SETCodeBase {
public:
    static constexpr unsigned kHasKeyIdentifier = 0x01;
    static constexpr unsigned kHasAuthorityCertIssuer = 0x02;
    static constexpr unsigned kHasAuthorityCertSerialNumber = 0x04;

    RAuthorityKeyIdentifier() : SETCodeBase("RAuthorityKeyIdentifier") {}

    /// No bytes when absent.
    ByteView getKeyIdentifier() const { return has(kHasKeyIdentifier) ? m_keyIdentifier.getValue() : ByteView(); }
    /// Without its sign octet; no bytes when absent. Status 1 for a negative number.
    ByteView getAuthorityCertSerialNumber();

    ASN1OctetString m_keyIdentifier;
    RGeneralNames m_authorityCertIssuer;
    ASN1Integer m_authorityCertSerialNumber;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
