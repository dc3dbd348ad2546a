#pragma once

#include "ASN1Pkix/SequenceOf.h"

namespace Halyard {

/// CRLDistributionPoints ::= SEQUENCE OF DistributionPoint           (RFC 5280, 4.2.1.13)
class RCRLDistPointsSyntax : public SequenceOf {
public:
    RCRLDistPointsSyntax() : SequenceOf("RCRLDistPointsSyntax") {}
};

}  // namespace Halyard
