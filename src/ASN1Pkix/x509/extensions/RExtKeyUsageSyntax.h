#pragma once

#include "ASN1Pkix/SequenceOf.h"

namespace Halyard {

/// ExtKeyUsageSyntax ::= SEQUENCE OF KeyPurposeId                    (RFC 5280, 4.2.1.12)
class RExtKeyUsageSyntax : public SequenceOf {
public:
    RExtKeyUsageSyntax() : SequenceOf("RExtKeyUsageSyntax") {}

    /// A purpose as text, until the next call. Status 1 for a bad index, 2 for another type, 3 for bad content.
    const ByteString& getOid(int index);
};

}  // namespace Halyard
