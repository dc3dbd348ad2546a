#pragma once

#include "ASN1/ASN1GeneralizedTime.h"
#include "ASN1Pkix/ocsp/RCertStatus.h"
#include "ASN1Pkix/ocsp/ROCSPCertID.h"
#include "ASN1Pkix/x509/RExtensions.h"

namespace Halyard {

/// SingleResponse ::= SEQUENCE {                                     (RFC 2560, 4.2.1)
///     certID            CertID,
///     certStatus        CertStatus,
///     thisUpdate        GeneralizedTime,
///     nextUpdate        [0] EXPLICIT GeneralizedTime OPTIONAL,
///     singleExtensions  [1] EXPLICIT Extensions OPTIONAL }
class RSingleResponse : public SETCodeBase {
public:
    static constexpr unsigned kHasNextUpdate = 0x01;
    static constexpr unsigned kHasSingleExtensions = 0x02;

    RSingleResponse() : SETCodeBase("RSingleResponse") {}

    ROCSPCertID m_certID;
    RCertStatus m_certStatus;
    ASN1GeneralizedTime m_thisUpdate;
    ASN1GeneralizedTime m_nextUpdate;
    RExtensions m_singleExtensions;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
