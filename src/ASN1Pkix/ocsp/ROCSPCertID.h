#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// CertID ::= SEQUENCE {                                             (RFC 2560, 4.1.1)
///     hashAlgorithm   AlgorithmIdentifier,
///     issuerNameHash  OCTET STRING,
///     issuerKeyHash   OCTET STRING,
///     serialNumber    INTEGER }
class ROCSPCertID : public SETCodeBase {
public:
    ROCSPCertID() : SETCodeBase("ROCSPCertID") {}

    /// A big-endian magnitude.
    void setSerialNumber(ByteView serial) { m_serialNumber.setUnsignedValue(serial); }

    RAlgorithmIdentifier m_hashAlgorithm;
    ASN1OctetString m_issuerNameHash;
    ASN1OctetString m_issuerKeyHash;
    ASN1Integer m_serialNumber;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
