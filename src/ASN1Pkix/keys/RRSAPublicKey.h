#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// RSAPublicKey ::= SEQUENCE {                                       (RFC 8017, A.1.1)
///     modulus         INTEGER,  -- n
///     publicExponent  INTEGER } -- e
class RRSAPublicKey : public SETCodeBase {
public:
    RRSAPublicKey() : SETCodeBase("RRSAPublicKey") {}

    // Big-endian magnitudes. A negative number is handed out too, with status 1. Only getModulus clears the status,
    // so one test after the two covers both.
    ByteView getModulus() { return magnitudeOf(m_modulus, "m_modulus", {}); }
    ByteView getPublicExponent() { return nextMagnitudeOf(m_publicExponent, "m_publicExponent", {}); }

    ASN1Integer m_modulus;
    ASN1Integer m_publicExponent;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
