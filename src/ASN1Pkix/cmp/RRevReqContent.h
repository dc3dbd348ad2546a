#pragma once

#include "ASN1Pkix/SequenceOf.h"
#include "ASN1Pkix/cmp/RRevDetails.h"

namespace Halyard {

/// RevReqContent ::= SEQUENCE OF RevDetails                          (RFC 2510, 3.3.9)
class RRevReqContent : public SequenceOf {
public:
    RRevReqContent() : SequenceOf("RRevReqContent") {}

    int add(RRevDetails& details) { return addElement(details); }
};

}  // namespace Halyard
