#pragma once

#include "ASN1Pkix/x509/RTime.h"

namespace Halyard {

/// Validity ::= SEQUENCE {                                           (RFC 5280, 4.1.2.5)
///     notBefore  Time,
///     notAfter   Time }
class RValidity : public SETCodeBase {
public:
    RValidity() : SETCodeBase("RValidity") {}

    RTime m_notBefore;
    RTime m_notAfter;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
