#pragma once

#include "ASN1/ASN1BitString.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// SubjectPublicKeyInfo ::= SEQUENCE {                               (RFC 5280, 4.1.2.7)
///     algorithm         AlgorithmIdentifier,
///     subjectPublicKey  BIT STRING }
class RSubjectPublicKeyInfo : public SETCodeBase {
public:
    RSubjectPublicKeyInfo() : SETCodeBase("RSubjectPublicKeyInfo") {}

    void setSubjectPublicKey(ByteView key) { m_subjectPublicKey.setBitString(key); }
    /// The DER of the key. It is whole octets (RFC 5280, 4.1.2.7): with unused bits there are no bytes, and status 2.
    ByteView getSubjectPublicKey();

    RAlgorithmIdentifier m_algorithm;
    ASN1BitString m_subjectPublicKey;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
