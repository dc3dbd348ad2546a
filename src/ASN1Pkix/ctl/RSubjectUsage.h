#pragma once

#include "ASN1Pkix/SequenceOf.h"

namespace Halyard {

/// What a trust list is meant for.
///
/// SubjectUsage ::= SEQUENCE OF OBJECT IDENTIFIER
class RSubjectUsage : public SequenceOf {
public:
    RSubjectUsage() : SequenceOf("RSubjectUsage") {}

    /// Status 1 for a bad index, 2 for an element of another type, 3 for a malformed OID.
    const ByteString& getOid(int index);
};

}  // namespace Halyard
