#pragma once

#include "ASN1Pkix/SequenceOf.h"

namespace Halyard {

/// GeneralSubtrees ::= SEQUENCE OF GeneralSubtree                    (RFC 5280, 4.2.1.10)
class RGeneralSubtrees : public SequenceOf {
public:
    RGeneralSubtrees() : SequenceOf("RGeneralSubtrees") {}
};

}  // namespace Halyard
