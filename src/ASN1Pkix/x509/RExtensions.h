#pragma once

#include "ASN1Pkix/SequenceOf.h"

namespace Halyard {

/// Extensions ::= SEQUENCE OF Extension                              (RFC 5280, 4.1)
class RExtensions : public SequenceOf {
public:
    RExtensions() : SequenceOf("RExtensions") {}

    void add(ByteView extensionDer) { addEncoded(extensionDer); }
};

}  // namespace Halyard
