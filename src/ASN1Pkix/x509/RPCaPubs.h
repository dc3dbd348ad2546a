#pragma once

#include "ASN1Pkix/SequenceOf.h"

namespace Halyard {

class RCertificate;

/// caPubs: SEQUENCE OF Certificate                                   (RFC 4210, 5.3.4)
///
/// It also serves wherever a list of certificates travels as one value.
class RPCaPubs : public SequenceOf {
public:
    RPCaPubs() : SequenceOf("RPCaPubs") {}

    int add(RCertificate& certificate);
};

}  // namespace Halyard
