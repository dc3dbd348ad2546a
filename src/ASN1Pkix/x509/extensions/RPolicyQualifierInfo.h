#pragma once

#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// PolicyQualifierInfo ::= SEQUENCE {                                (RFC 5280, 4.2.1.4)
///     policyQualifierId  PolicyQualifierId,
///     qualifier          ANY DEFINED BY policyQualifierId }
///
/// A first component that is no identifier is taken for the qualifier; getPolicyQualifierId then fails.
class RPolicyQualifierInfo : public SETCodeBase {
public:
    RPolicyQualifierInfo() : SETCodeBase("RPolicyQualifierInfo") {}

    const ByteString& getPolicyQualifierId() { return oidOf(m_policyQualifierId, "m_policyQualifierId"); }

    ASN1ObjectIdentifier m_policyQualifierId;
    ByteString m_qualifier;  ///< the whole element

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
