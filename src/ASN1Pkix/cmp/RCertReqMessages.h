#pragma once

#include "ASN1Pkix/SequenceOf.h"
#include "ASN1Pkix/cmp/RCertReqMsg.h"

namespace Halyard {

/// CertReqMessages ::= SEQUENCE OF CertReqMsg                        (RFC 4211, 3)
class RCertReqMessages : public SequenceOf {
public:
    RCertReqMessages() : SequenceOf("RCertReqMessages") {}

    int add(RCertReqMsg& request) { return addElement(request); }
};

}  // namespace Halyard
