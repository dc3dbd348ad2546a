#pragma once

#include "ASN1Pkix/name/RRelativeDistinguishedName.h"

namespace Halyard {

/// Name ::= RDNSequence ::= SEQUENCE OF RelativeDistinguishedName    (RFC 5280, 4.1.2.4)
///
/// Element 0 is the most general RDN. UDNSettings parses, prints and compares names; what decodes is a Name in every
/// RDN, so none of them meets another shape.
class RRDNSequence : public SequenceOf {
public:
    RRDNSequence() : SequenceOf("RRDNSequence") {}

protected:
    /// Refuses all but a SEQUENCE OF RDNs as NameGrammar has them, alone or under one EXPLICIT tag.
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
