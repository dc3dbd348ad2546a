#pragma once

#include "ASN1Pkix/x509/RTBSCertificate.h"

namespace Halyard {

/// Certificate ::= SEQUENCE {                                        (RFC 5280, 4.1)
///     tbsCertificate      TBSCertificate,
///     signatureAlgorithm  AlgorithmIdentifier,
///     signature           BIT STRING }
///
/// A certificate in DER encodes back to the octets that were decoded.
class RCertificate : public SETCodeBase {
public:
    RCertificate() : SETCodeBase("RCertificate") {}

    ByteView getSignature() { return bitsOf(m_signature, "m_signature"); }

    RTBSCertificate m_tbsCertificate;
    RAlgorithmIdentifier m_signatureAlgorithm;
    ASN1BitString m_signature;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
