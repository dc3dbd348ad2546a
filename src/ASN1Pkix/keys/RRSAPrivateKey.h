#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/keys/ROtherPrimeInfos.h"

namespace Halyard {

/// RSAPrivateKey ::= SEQUENCE {                                      (RFC 8017, A.1.2)
///     version          Version,
///     modulus          INTEGER,  -- n
///     publicExponent   INTEGER,  -- e
///     privateExponent  INTEGER,  -- d
///     prime1           INTEGER,  -- p
///     prime2           INTEGER,  -- q
///     exponent1        INTEGER,  -- d mod (p-1)
///     exponent2        INTEGER,  -- d mod (q-1)
///     coefficient      INTEGER,  -- (inverse of q) mod p
///     otherPrimeInfos  OtherPrimeInfos OPTIONAL }
class RRSAPrivateKey : public SETCodeBase {
public:
    static constexpr unsigned kHasOtherPrimeInfos = 0x01;

    RRSAPrivateKey() : SETCodeBase("RRSAPrivateKey") { m_version.setValue(0); }

    // Big-endian magnitudes. A negative number is handed out too, with status 1.
    ByteView getModulus() { return magnitudeOf(m_modulus, "m_modulus", "Modulus is negative."); }
    ByteView getPublicExponent() {
        return magnitudeOf(m_publicExponent, "m_publicExponent", "PublicExponent is negative.");
    }
    ByteView getPrivateExponent() {
        return magnitudeOf(m_privateExponent, "m_privateExponent", "PrivateExponent is negative.");
    }
    ByteView getPrime1() { return magnitudeOf(m_prime1, "m_prime1", "Prime1 is negative."); }
    ByteView getPrime2() { return magnitudeOf(m_prime2, "m_prime2", "Prime2 is negative."); }
    ByteView getExponent1() { return magnitudeOf(m_exponent1, "m_exponent1", "Exponent1 is negative."); }
    ByteView getExponent2() { return magnitudeOf(m_exponent2, "m_exponent2", "Exponene2 is negative."); }
    ByteView getCoefficient() { return magnitudeOf(m_coefficient, "m_coefficient", "Coefficient is negative."); }

    ASN1Integer m_version;
    ASN1Integer m_modulus;
    ASN1Integer m_publicExponent;
    ASN1Integer m_privateExponent;
    ASN1Integer m_prime1;
    ASN1Integer m_prime2;
    ASN1Integer m_exponent1;
    ASN1Integer m_exponent2;
    ASN1Integer m_coefficient;
    ROtherPrimeInfos m_otherPrimeInfos;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
