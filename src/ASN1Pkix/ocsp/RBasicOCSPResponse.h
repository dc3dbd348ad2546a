#pragma once

#include "ASN1/ASN1BitString.h"
#include "ASN1/ASN1Sequence.h"
#include "ASN1Pkix/ocsp/RResponseData.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// BasicOCSPResponse ::= SEQUENCE {                                  (RFC 2560, 4.2.1)
///     tbsResponseData     ResponseData,
///     signatureAlgorithm  AlgorithmIdentifier,
///     signature           BIT STRING,
///     certs               [0] EXPLICIT SEQUENCE OF Certificate OPTIONAL }
class RBasicOCSPResponse : public SETCodeBase {
public:
    static constexpr unsigned kHasCerts = 0x01;

    RBasicOCSPResponse() : SETCodeBase("RBasicOCSPResponse") {}

    ByteView getSignature() { return bitsOf(m_signature, "m_signature"); }
    /// The DER of one certificate; status 1 for a bad index.
    ByteView getCerts(int index) { return componentOf(m_certs, "m_certs", index); }

    RResponseData m_tbsResponseData;
    RAlgorithmIdentifier m_signatureAlgorithm;
    ASN1BitString m_signature;
    ASN1Sequence m_certs;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
