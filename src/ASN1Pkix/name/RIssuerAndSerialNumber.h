#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/name/RRDNSequence.h"

namespace Halyard {

/// IssuerAndSerialNumber ::= SEQUENCE {                              (RFC 5652, 10.2.4)
///     issuer        Name,
///     serialNumber  INTEGER }
///
/// A NULL stands in for an issuer that is not known.
class RIssuerAndSerialNumber : public SETCodeBase {
public:
    static constexpr unsigned kHasIssuer = 0x01;

    RIssuerAndSerialNumber() : SETCodeBase("RIssuerAndSerialNumber") {}

    int setIssuer(RRDNSequence& issuer) { return markPresent(kHasIssuer, copyMember(m_issuer, "m_issuer", issuer)); }

    RRDNSequence m_issuer;
    ASN1Integer m_serialNumber;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
