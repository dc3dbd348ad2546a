#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/x509/RGeneralName.h"

namespace Halyard {

/// CertId ::= SEQUENCE { issuer GeneralName, serialNumber INTEGER }  (RFC 4211, 6.5)
class RCertId : public SETCodeBase {
public:
    RCertId() : SETCodeBase("RCertId") {}

    int setIssuer(RGeneralName& name) { return copyMember(m_issuer, "m_issuer", name); }
    /// The content octets as the certificate has them, sign included.
    void setSerialNumber(ByteView content) { m_serialNumber.setValue(content); }

    RGeneralName m_issuer;
    ASN1Integer m_serialNumber;

private:
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
