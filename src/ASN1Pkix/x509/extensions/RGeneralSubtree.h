#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/x509/RGeneralName.h"

namespace Halyard {

/// GeneralSubtree ::= SEQUENCE {                                     (RFC 5280, 4.2.1.10)
///     base     GeneralName,
///     minimum  [0] IMPLICIT BaseDistance DEFAULT 0,
///     maximum  [1] IMPLICIT BaseDistance OPTIONAL }
class RGeneralSubtree : public SETCodeBase {
public:
    static constexpr unsigned kHasMinimum = 0x01;
    static constexpr unsigned kHasMaximum = 0x02;

    RGeneralSubtree() : SETCodeBase("RGeneralSubtree") {}

    RGeneralName m_base;
    ASN1Integer m_minimum;  ///< 0 when absent
    ASN1Integer m_maximum;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
