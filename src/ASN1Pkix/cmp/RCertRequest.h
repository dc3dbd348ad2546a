#pragma once

#include "ASN1Pkix/cmp/RCertTemplate.h"
#include "ASN1Pkix/cmp/RControls.h"

namespace Halyard {

/// CertRequest ::= SEQUENCE {                                        (RFC 4211, 5)
///     certReqId     INTEGER,
///     certTemplate  CertTemplate,
///     controls      Controls OPTIONAL }
class RCertRequest : public SETCodeBase {
public:
    static constexpr unsigned kHasControls = 0x01;

    RCertRequest() : SETCodeBase("RCertRequest") {}

    int setControls(RControls& controls) {
        return markPresent(kHasControls, copyMember(m_controls, "m_controls", controls));
    }

    ASN1Integer m_certReqId;
    RCertTemplate m_certTemplate;
    RControls m_controls;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
