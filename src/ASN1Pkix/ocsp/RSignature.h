#pragma once

#include "ASN1/ASN1BitString.h"
#include "ASN1/ASN1Sequence.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// Signature ::= SEQUENCE {                                          (RFC 2560, 4.1.1)
///     signatureAlgorithm  AlgorithmIdentifier,
///     signature           BIT STRING,
///     certs               [0] EXPLICIT SEQUENCE OF Certificate OPTIONAL }
///
/// The decoder always copies.
class RSignature : public SETCodeBase {
public:
    static constexpr unsigned kHasCerts = 0x01;

    RSignature() : SETCodeBase("RSignature") {}

    void addCert(ByteView der);

    RAlgorithmIdentifier m_signatureAlgorithm;
    ASN1BitString m_signature;
    ASN1Sequence m_certs;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
