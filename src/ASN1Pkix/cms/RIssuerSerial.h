/*
 * Holds a certificate reference as an issuer, a serial number and an optional unique identifier.
 */
#pragma once

#include "ASN1/ASN1BitString.h"
#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/x509/RGeneralNames.h"

namespace Halyard {

/// IssuerSerial ::= SEQUENCE {                                       (RFC 2634, 5.4.1; RFC 5755, 4.1)
///     issuer        GeneralNames,
///     serialNumber  INTEGER,
///     issuerUID     BIT STRING OPTIONAL }
class RIssuerSerial : public SETCodeBase {
public:
    // Presence bit that the decoder and the encoder both pass along with m_issuerUID.
    static constexpr unsigned kHasIssuerUID = 0x01;

    RIssuerSerial() : SETCodeBase("RIssuerSerial") {}

    // The issuer is mandatory, so there is no presence bit to mark and the copy's result is
    // returned as it is.
    int setIssuer(RGeneralNames& issuer) { return copyMember(m_issuer, "m_issuer", issuer); }

    RGeneralNames m_issuer;
    ASN1Integer m_serialNumber;
    ASN1BitString m_issuerUID;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
