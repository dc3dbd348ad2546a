/*
 * Collects the digest algorithms of a signed message into one set, to which they are added as
 * algorithm records.
 */
#pragma once

#include "ASN1Pkix/SetOf.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// DigestAlgorithmIdentifiers ::= SET OF AlgorithmIdentifier         (RFC 5652, 5.1)
class RDigestAlgorithmIdentifiers : public SetOf {
public:
    RDigestAlgorithmIdentifiers() : SetOf("RDigestAlgorithmIdentifiers") {}

    int add(RAlgorithmIdentifier& algorithm) { return addElement(algorithm); }
};

}  // namespace Halyard
