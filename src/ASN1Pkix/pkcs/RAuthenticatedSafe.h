#pragma once

#include "ASN1Pkix/SequenceOf.h"
#include "ASN1Pkix/cms/RContentInfo.h"

namespace Halyard {

/// AuthenticatedSafe ::= SEQUENCE OF ContentInfo                     (RFC 7292, 4.1)
class RAuthenticatedSafe : public SequenceOf {
public:
    RAuthenticatedSafe() : SequenceOf("RAuthenticatedSafe") {}

    int add(RContentInfo& contentInfo) { return addElement(contentInfo); }
};

}  // namespace Halyard
