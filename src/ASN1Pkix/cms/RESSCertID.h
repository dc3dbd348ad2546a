#pragma once

#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/cms/RIssuerSerial.h"

namespace Halyard {

/// ESSCertID ::= SEQUENCE {                                          (RFC 2634, 5.4.1)
///     certHash      OCTET STRING,
///     issuerSerial  IssuerSerial OPTIONAL }
///
/// Also reads an ESSCertIDv2 (RFC 5035, 4) that leaves its hash algorithm at the default, SHA-256.
class RESSCertID : public SETCodeBase {
public:
    static constexpr unsigned kHasIssuerSerial = 0x01;

    RESSCertID() : SETCodeBase("RESSCertID") {}

    ASN1OctetString m_certHash;
    RIssuerSerial m_issuerSerial;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
