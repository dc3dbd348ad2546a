#pragma once

#include "ASN1Pkix/SequenceOf.h"
#include "ASN1Pkix/x509/RGeneralName.h"

namespace Halyard {

/// GeneralNames ::= SEQUENCE OF GeneralName                          (RFC 5280, 4.2.1.6)
class RGeneralNames : public SequenceOf {
public:
    RGeneralNames() : SequenceOf("RGeneralNames") {}

    int add(RGeneralName& name) { return addElement(name); }
};

}  // namespace Halyard
