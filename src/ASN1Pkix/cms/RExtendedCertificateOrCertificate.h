#pragma once

#include "ASN1Pkix/cms/RExtendedCertificate.h"
#include "ASN1Pkix/x509/RCertificate.h"

namespace Halyard {

/// ExtendedCertificateOrCertificate ::= CHOICE {                     (RFC 2315, 6.5)
///     certificate          Certificate,
///     extendedCertificate  [0] ExtendedCertificate }
///
/// The [0] is read as EXPLICIT. The decoder always copies.
class RExtendedCertificateOrCertificate : public SETCodeBase {
public:
    static constexpr unsigned kCertificate = 1;
    static constexpr unsigned kExtendedCertificate = 2;

    RExtendedCertificateOrCertificate() : SETCodeBase("RExtendedCertificateOrCertificate") {}

    RCertificate m_certificate;
    RExtendedCertificate m_extendedCertificate;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
