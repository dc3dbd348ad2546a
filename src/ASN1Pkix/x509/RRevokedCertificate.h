#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/x509/RExtensions.h"
#include "ASN1Pkix/x509/RTime.h"

namespace Halyard {

/// An element of revokedCertificates: SEQUENCE {                     (RFC 5280, 5.1)
///     userCertificate     CertificateSerialNumber,
///     revocationDate      Time,
///     crlEntryExtensions  Extensions OPTIONAL }
///
/// A component that is none of these fails the decode.
class RRevokedCertificate : public SETCodeBase {
public:
    static constexpr unsigned kHasCrlEntryExtensions = 0x01;

    RRevokedCertificate() : SETCodeBase("RRevokedCertificate") {}

    ASN1Integer m_userCertificate;
    RTime m_revocationDate;
    RExtensions m_crlEntryExtensions;  ///< empty when absent

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
