#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// PolicyConstraints ::= SEQUENCE {                                  (RFC 5280, 4.2.1.11)
///     requireExplicitPolicy  [0] IMPLICIT SkipCerts OPTIONAL,
///     inhibitPolicyMapping   [1] IMPLICIT SkipCerts OPTIONAL }
class RPolicyConstraints : public SETCodeBase {
public:
    static constexpr unsigned kHasRequireExplicitPolicy = 0x01;
    static constexpr unsigned kHasInhibitPolicyMapping = 0x02;

    RPolicyConstraints() : SETCodeBase("RPolicyConstraints") {}

    ASN1Integer m_requireExplicitPolicy;
    ASN1Integer m_inhibitPolicyMapping;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
