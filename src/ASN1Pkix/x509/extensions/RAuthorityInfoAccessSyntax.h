#pragma once

#include "ASN1Pkix/SequenceOf.h"

namespace Halyard {

/// AuthorityInfoAccessSyntax ::= SEQUENCE OF AccessDescription       (RFC 5280, 4.2.2.1)
class RAuthorityInfoAccessSyntax : public SequenceOf {
public:
    RAuthorityInfoAccessSyntax() : SequenceOf("RAuthorityInfoAccessSyntax") {}
};

}  // namespace Halyard
