#pragma once

#include "ASN1/ASN1Sequence.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// PolicyMappings ::= SEQUENCE OF SEQUENCE {                         (RFC 5280, 4.2.1.5)
///     issuerDomainPolicy   CertPolicyId,
///     subjectDomainPolicy  CertPolicyId }
///
/// The decoder always copies, and leaves the pairs to getPolicyMapping.
class RPolicyMappings : public SETCodeBase {
public:
    RPolicyMappings() : SETCodeBase("RPolicyMappings") {}

    int count() const { return m_SEQ.count(); }
    /// A pair as identifier texts. 1 for a bad index, 2 for a malformed pair, 4 or 5 for a bad issuer policy, 7 or 8
    /// for a bad subject policy.
    int getPolicyMapping(int index, ByteString& issuerDomainPolicy, ByteString& subjectDomainPolicy);

    ASN1Sequence m_SEQ;

private:
    int decode(ByteView der, Copy copy) override;

    int readPolicy(ByteView der, const char* what, int step, ByteString& policy, Site site = {});
};

}  // namespace Halyard
