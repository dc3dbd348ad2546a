#pragma once

#include "ASN1Pkix/SequenceOf.h"
#include "ASN1Pkix/cmp/RInfoTypeAndValue.h"

namespace Halyard {

/// GenMsgContent ::= SEQUENCE OF InfoTypeAndValue                    (RFC 4210, 5.3.19)
class RGenMsgContent : public SequenceOf {
public:
    RGenMsgContent() : SequenceOf("RGenMsgContent") {}

    int add(RInfoTypeAndValue& item) { return addElement(item); }
};

}  // namespace Halyard
