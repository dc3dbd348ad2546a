#pragma once

#include "ASN1/ASN1Boolean.h"
#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// BasicConstraints ::= SEQUENCE {                                   (RFC 5280, 4.2.1.9)
///     cA                 BOOLEAN DEFAULT FALSE,
///     pathLenConstraint  INTEGER OPTIONAL }
class RBasicConstraints : public SETCodeBase {
public:
    static constexpr unsigned kHasCa = 0x01;
    static constexpr unsigned kHasPathLenConstraint = 0x02;

    RBasicConstraints() : SETCodeBase("RBasicConstraints") {}

    ASN1Boolean m_cA;  ///< FALSE when absent
    ASN1Integer m_pathLenConstraint;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
