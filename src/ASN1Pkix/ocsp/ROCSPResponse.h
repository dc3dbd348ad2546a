#pragma once

#include "ASN1/ASN1Enumerated.h"
#include "ASN1Pkix/ocsp/RResponseBytes.h"

namespace Halyard {

/// OCSPResponse ::= SEQUENCE {                                       (RFC 2560, 4.2.1)
///     responseStatus  ENUMERATED,
///     responseBytes   [0] EXPLICIT ResponseBytes OPTIONAL }
class ROCSPResponse : public SETCodeBase {
public:
    static constexpr unsigned kHasResponseBytes = 0x01;

    ROCSPResponse() : SETCodeBase("ROCSPResponse") {}

    ASN1Enumerated m_responseStatus;
    RResponseBytes m_responseBytes;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
