#pragma once

#include "ASN1Pkix/SequenceOf.h"

namespace Halyard {

/// CertificatePolicies ::= SEQUENCE OF PolicyInformation             (RFC 5280, 4.2.1.4)
class RCertificatePolicies : public SequenceOf {
public:
    RCertificatePolicies() : SequenceOf("RCertificatePolicies") {}
};

}  // namespace Halyard
