#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/cms/RAttributes.h"
#include "ASN1Pkix/x509/RCertificate.h"

namespace Halyard {

/// ExtendedCertificateInfo ::= SEQUENCE {                            (PKCS#6, 6)
///     version      INTEGER,
///     certificate  Certificate,
///     attributes   Attributes }
///
/// The decoder always copies.
class RExtendedCertificateInfo : public SETCodeBase {
public:
    RExtendedCertificateInfo() : SETCodeBase("RExtendedCertificateInfo") {}

    ASN1Integer m_version;
    RCertificate m_certificate;
    RAttributes m_attributes;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
