#pragma once

#include "ASN1/ASN1Sequence.h"
#include "ASN1Pkix/cms/RESSCertID.h"

namespace Halyard {

/// SigningCertificate ::= SEQUENCE {                                 (RFC 2634, 5.4)
///     certs     SEQUENCE OF ESSCertID,
///     policies  SEQUENCE OF PolicyInformation OPTIONAL }
class RSigningCertificate : public SETCodeBase {
public:
    static constexpr unsigned kHasPolicyInfo = 0x01;

    RSigningCertificate() : SETCodeBase("RSigningCertificate") {}

    int addCert(RESSCertID& certId) { return appendTo(m_essCertID, certId); }

    ASN1Sequence m_essCertID;
    ASN1Sequence m_policyInfo;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
