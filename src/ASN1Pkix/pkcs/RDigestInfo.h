#pragma once

#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// DigestInfo ::= SEQUENCE {                                         (RFC 2315, 9.4)
///     digestAlgorithm  AlgorithmIdentifier,
///     digest           OCTET STRING }
class RDigestInfo : public SETCodeBase {
public:
    RDigestInfo() : SETCodeBase("RDigestInfo") {}

    RAlgorithmIdentifier m_digestAlgorithm;
    ASN1OctetString m_digest;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
