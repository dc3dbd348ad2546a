/*
 * A SET OF whose public add takes attribute records alone and passes each one to the element list
 * of its base.
 */
#pragma once

#include "ASN1Pkix/SetOf.h"
#include "ASN1Pkix/name/RAttributeTypeAndValue.h"

namespace Halyard {

/// RelativeDistinguishedName ::= SET OF AttributeTypeAndValue        (RFC 5280, 4.1.2.4)
class RRelativeDistinguishedName : public SetOf {
public:
    RRelativeDistinguishedName() : SetOf("RRelativeDistinguishedName") {}

    int add(RAttributeTypeAndValue& attribute) { return addElement(attribute); }
};

}  // namespace Halyard
