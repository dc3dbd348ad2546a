#pragma once

#include "ASN1/ASN1Enumerated.h"
#include "ASN1/ASN1GeneralizedTime.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// RevokedInfo ::= SEQUENCE {                                        (RFC 2560, 4.2.1)
///     revocationTime    GeneralizedTime,
///     revocationReason  [0] EXPLICIT ENUMERATED OPTIONAL }
class RRevokedInfo : public SETCodeBase {
public:
    static constexpr unsigned kHasRevocationReason = 0x01;

    RRevokedInfo() : SETCodeBase("RRevokedInfo") {}

    ASN1GeneralizedTime m_revocationTime;
    ASN1Enumerated m_revocationReason;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
