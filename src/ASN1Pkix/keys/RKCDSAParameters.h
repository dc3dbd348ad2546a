#pragma once

#include "ASN1Pkix/keys/RKCDSAValidationParms.h"

namespace Halyard {

/// KCDSAParameters ::= SEQUENCE {                                    (the parameters of a KCDSA AlgorithmIdentifier)
///     p                INTEGER,
///     q                INTEGER,
///     g                INTEGER,
///     j                INTEGER OPTIONAL,
///     validationParms  ValidationParms OPTIONAL }
class RKCDSAParameters : public SETCodeBase {
public:
    static constexpr unsigned kHasJ = 0x01;
    static constexpr unsigned kHasValidationParms = 0x02;

    RKCDSAParameters() : SETCodeBase("RKCDSAParameters") {}

    // Big-endian magnitudes. A negative number is handed out too, with status 1. None clears the status, so one test
    // after the three covers them all.
    ByteView getP() { return nextMagnitudeOf(m_p, "m_p", "OddPrime(P) is negative."); }
    ByteView getQ() { return nextMagnitudeOf(m_q, "m_q", "OddPrime(Q) is negative."); }
    ByteView getG() { return nextMagnitudeOf(m_g, "m_g", "Generator(G) is negative."); }

    ASN1Integer m_p;
    ASN1Integer m_q;
    ASN1Integer m_g;
    ASN1Integer m_j;
    RKCDSAValidationParms m_validationParms;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
