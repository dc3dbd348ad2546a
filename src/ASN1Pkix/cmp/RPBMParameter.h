#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// PBMParameter ::= SEQUENCE {                                       (RFC 4210, 5.1.3.1)
///     salt            OCTET STRING,
///     owf             AlgorithmIdentifier,
///     iterationCount  INTEGER,
///     mac             AlgorithmIdentifier }
class RPBMParameter : public SETCodeBase {
public:
    RPBMParameter() : SETCodeBase("RPBMParameter") {}

    ASN1OctetString m_salt;
    RAlgorithmIdentifier m_owf;
    ASN1Integer m_iterationCount;
    RAlgorithmIdentifier m_mac;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
