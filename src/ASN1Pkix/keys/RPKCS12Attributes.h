#pragma once

#include "ASN1Pkix/SequenceOf.h"
#include "ASN1Pkix/x509/RAttribute.h"

namespace Halyard {

/// The attributes of a private key: SEQUENCE OF Attribute            (RFC 5208, 5)
class RPKCS12Attributes : public SequenceOf {
public:
    RPKCS12Attributes() : SequenceOf("RPKCS12Attributes") {}

    void add(ByteView attributeDer) { addEncoded(attributeDer); }
};

}  // namespace Halyard
