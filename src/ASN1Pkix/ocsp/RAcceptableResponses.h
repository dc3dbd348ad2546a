#pragma once

#include "ASN1Pkix/SequenceOf.h"

namespace Halyard {

/// AcceptableResponses ::= SEQUENCE OF OBJECT IDENTIFIER             (RFC 2560, 4.4.3)
class RAcceptableResponses : public SequenceOf {
public:
    RAcceptableResponses() : SequenceOf("RAcceptableResponses") {}

    /// 1 for a text that is no OID.
    int add(ByteView oid);
};

}  // namespace Halyard
