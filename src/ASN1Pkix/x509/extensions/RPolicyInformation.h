#pragma once

#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1/ASN1Sequence.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// PolicyInformation ::= SEQUENCE {                                  (RFC 5280, 4.2.1.4)
///     policyIdentifier  CertPolicyId,
///     policyQualifiers  SEQUENCE OF PolicyQualifierInfo OPTIONAL }
class RPolicyInformation : public SETCodeBase {
public:
    static constexpr unsigned kHasPolicyQualifiers = 0x01;

    RPolicyInformation() : SETCodeBase("RPolicyInformation") {}

    const ByteString& getPolicyIdentifier() { return oidOf(m_policyIdentifier, "m_policyIdentifier"); }

    ASN1ObjectIdentifier m_policyIdentifier;
    ASN1Sequence m_policyQualifiers;  ///< empty when absent

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
