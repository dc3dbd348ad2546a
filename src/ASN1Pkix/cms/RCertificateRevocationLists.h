#pragma once

#include "ASN1Pkix/SetOf.h"

namespace Halyard {

/// CertificateRevocationLists ::= SET OF CertificateList             (RFC 2315, 6.2; RFC 5652, 10.2.1)
class RCertificateRevocationLists : public SetOf {
public:
    RCertificateRevocationLists() : SetOf("RCertificateRevocationLists") {}
};

}  // namespace Halyard
