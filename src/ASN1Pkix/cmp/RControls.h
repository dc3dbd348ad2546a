#pragma once

#include "ASN1Pkix/SequenceOf.h"
#include "ASN1Pkix/name/RAttributeTypeAndValue.h"

namespace Halyard {

/// Controls ::= SEQUENCE OF AttributeTypeAndValue                    (RFC 4211, 6)
class RControls : public SequenceOf {
public:
    RControls() : SequenceOf("RControls") {}

    int add(RAttributeTypeAndValue& control) { return addElement(control); }
};

}  // namespace Halyard
