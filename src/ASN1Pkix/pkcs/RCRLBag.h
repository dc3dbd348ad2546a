#pragma once

#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// CRLBag ::= SEQUENCE {                                             (RFC 7292, 4.2.4)
///     crlId     OBJECT IDENTIFIER,
///     crlValue  [0] EXPLICIT ANY DEFINED BY crlId }
class RCRLBag : public SETCodeBase {
public:
    RCRLBag() : SETCodeBase("RCRLBag") {}

    /// Sets x509CRL, the only type there is.
    void setCrlId();
    const ByteString& getCrlId() { return oidOf(m_crlId, "m_crlId"); }

    ASN1ObjectIdentifier m_crlId;
    ByteString m_crlValue;  ///< the element inside [0]

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
