#pragma once

#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// CertBag ::= SEQUENCE {                                            (RFC 7292, 4.2.3)
///     certId     OBJECT IDENTIFIER,
///     certValue  [0] EXPLICIT ANY DEFINED BY certId }
class RCertBag : public SETCodeBase {
public:
    RCertBag() : SETCodeBase("RCertBag") {}

    int setCertId(ByteView oid) { return setOid(m_certId, "m_certId", oid); }
    const ByteString& getCertId() { return oidOf(m_certId, "m_certId"); }

    ASN1ObjectIdentifier m_certId;
    ByteString m_certValue;  ///< the element inside [0]; the encoder insists that it is one

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
