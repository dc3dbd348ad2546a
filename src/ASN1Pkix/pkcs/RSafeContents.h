#pragma once

#include "ASN1Pkix/SequenceOf.h"
#include "ASN1Pkix/pkcs/RSafeBag.h"

namespace Halyard {

/// SafeContents ::= SEQUENCE OF SafeBag                              (RFC 7292, 4.2)
class RSafeContents : public SequenceOf {
public:
    RSafeContents() : SequenceOf("RSafeContents") {}

    int add(RSafeBag& bag) { return addElement(bag); }
};

}  // namespace Halyard
