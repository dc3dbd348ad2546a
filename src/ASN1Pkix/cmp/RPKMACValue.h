#pragma once

#include "ASN1/ASN1BitString.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// PKMACValue ::= SEQUENCE {                                         (RFC 4211, 4.1)
///     algId  AlgorithmIdentifier,
///     value  BIT STRING }
///
/// The decoder always copies.
class RPKMACValue : public SETCodeBase {
public:
    RPKMACValue() : SETCodeBase("RPKMACValue") {}

    RAlgorithmIdentifier m_algId;
    ASN1BitString m_value;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
