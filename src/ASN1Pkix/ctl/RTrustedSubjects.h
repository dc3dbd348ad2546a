#pragma once

#include "ASN1Pkix/SequenceOf.h"

namespace Halyard {

/// TrustedSubjects ::= SEQUENCE OF TrustedSubject  -- see RTrustedCertificate
class RTrustedSubjects : public SequenceOf {
public:
    RTrustedSubjects() : SequenceOf("RTrustedSubjects") {}
};

}  // namespace Halyard
