#pragma once

#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// ResponseBytes ::= SEQUENCE {                                      (RFC 2560, 4.2.1)
///     responseType  OBJECT IDENTIFIER,
///     response      OCTET STRING }
class RResponseBytes : public SETCodeBase {
public:
    RResponseBytes() : SETCodeBase("RResponseBytes") {}

    const ByteString& getResponseType() { return oidOf(m_responseType, "m_responseType"); }

    ASN1ObjectIdentifier m_responseType;
    ASN1OctetString m_response;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
