#pragma once

#include "ASN1Pkix/name/RRelativeDistinguishedName.h"

namespace Halyard {

/// Name ::= RDNSequence ::= SEQUENCE OF RelativeDistinguishedName    (RFC 5280, 4.1.2.4)
///
/// Element 0 is the most general RDN. UDNSettings parses, prints and compares names.
class RRDNSequence : public SequenceOf {
public:
    RRDNSequence() : SequenceOf("RRDNSequence") {}
};

}  // namespace Halyard
