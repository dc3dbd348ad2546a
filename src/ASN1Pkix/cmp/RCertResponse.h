#pragma once

#include "ASN1Pkix/cmp/RCertifiedKeyPair.h"
#include "ASN1Pkix/cmp/RPKIStatusInfo.h"

namespace Halyard {

/// CertResponse ::= SEQUENCE {                                       (RFC 4210, 5.3.4)
///     certReqId         INTEGER,
///     status            PKIStatusInfo,
///     certifiedKeyPair  CertifiedKeyPair OPTIONAL,
///     rspInfo           OCTET STRING OPTIONAL }
class RCertResponse : public SETCodeBase {
public:
    static constexpr unsigned kHasCertifiedKeyPair = 0x01;
    static constexpr unsigned kHasRspInfo = 0x02;

    RCertResponse() : SETCodeBase("RCertResponse") {}

    ASN1Integer m_certReqId;
    RPKIStatusInfo m_status;
    RCertifiedKeyPair m_certifiedKeyPair;
    ASN1OctetString m_rspInfo;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
