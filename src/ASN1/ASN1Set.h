#pragma once

#include "ASN1/ASN1Sequence.h"

namespace Halyard {

/// SET, written in the order of insertion.
class ASN1Set : public ASN1Sequence {
public:
    ASN1Set() : ASN1Sequence(Tag::Set) {}
};

}  // namespace Halyard
