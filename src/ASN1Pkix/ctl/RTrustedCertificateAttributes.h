#pragma once

#include "ASN1Pkix/SequenceOf.h"

namespace Halyard {

/// TrustedCertificateAttributes ::= SEQUENCE OF Attribute
class RTrustedCertificateAttributes : public SequenceOf {
public:
    RTrustedCertificateAttributes() : SequenceOf("RTrustedCertificateAttributes") {}
};

}  // namespace Halyard
