#pragma once

#include "ASN1Pkix/SequenceOf.h"

namespace Halyard {

/// The base of a SET OF record. The elements are not sorted, because signatures cover them in the order received.
class SetOf : public SequenceOf {
protected:
    explicit SetOf(const char* className) : SequenceOf(className, Tag::Set) {}
};

}  // namespace Halyard
