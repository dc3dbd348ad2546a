#pragma once

#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/ctl/RTrustedCertificateAttributes.h"

namespace Halyard {

/// TrustedSubject ::= SEQUENCE {
///     subjectIdentifier  OCTET STRING,  -- the hash of the certificate
///     attributes         TrustedCertificateAttributes OPTIONAL }
class RTrustedCertificate : public SETCodeBase {
public:
    static constexpr unsigned kHasAttributes = 0x01;

    RTrustedCertificate() : SETCodeBase("RTrustedCertificate") {}

    ASN1OctetString m_trustedCertificateHash;
    RTrustedCertificateAttributes m_trustedCertificateAttributes;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
