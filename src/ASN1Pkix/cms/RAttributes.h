#pragma once

#include "ASN1Pkix/SetOf.h"
#include "ASN1Pkix/x509/RAttribute.h"

namespace Halyard {

/// Attributes ::= SET OF Attribute                                   (RFC 5652, 5.3)
///
/// Whoever signs a set puts the attributes into DER order before adding them.
class RAttributes : public SetOf {
public:
    RAttributes() : SetOf("RAttributes") {}

    int add(RAttribute& attribute) { return addElement(attribute); }
};

}  // namespace Halyard
