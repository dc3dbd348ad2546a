#pragma once

#include "ASN1Pkix/x509/RTime.h"

namespace Halyard {

/// OptionalValidity ::= SEQUENCE {                                   (RFC 4211, 5)
///     notBefore  [0] EXPLICIT Time OPTIONAL,
///     notAfter   [1] EXPLICIT Time OPTIONAL }  -- at least one
class ROptionalValidity : public SETCodeBase {
public:
    static constexpr unsigned kHasNotBefore = 0x01;
    static constexpr unsigned kHasNotAfter = 0x02;

    ROptionalValidity();

    RTime m_notBefore;
    RTime m_notAfter;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
