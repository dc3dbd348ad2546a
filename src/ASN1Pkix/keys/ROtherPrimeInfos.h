#pragma once

#include "ASN1Pkix/SequenceOf.h"

namespace Halyard {

/// OtherPrimeInfos ::= SEQUENCE OF OtherPrimeInfo                    (RFC 8017, A.1.2)
class ROtherPrimeInfos : public SequenceOf {
public:
    ROtherPrimeInfos() : SequenceOf("ROtherPrimeInfos") {}
};

}  // namespace Halyard
