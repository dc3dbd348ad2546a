#pragma once

#include "ASN1Pkix/ocsp/ROCSPCertID.h"
#include "ASN1Pkix/x509/RExtensions.h"

namespace Halyard {

/// Request ::= SEQUENCE {                                            (RFC 2560, 4.1.1)
///     reqCert                  CertID,
///     singleRequestExtensions  [0] EXPLICIT Extensions OPTIONAL }
class RRequest : public SETCodeBase {
public:
    static constexpr unsigned kHasSingleRequestExtensions = 0x01;

    RRequest() : SETCodeBase("RRequest") { m_singleRequestExtensions.setExplicitTag(0); }

    int setReqCert(ROCSPCertID& certId) { return copyMember(m_reqCert, "m_reqCert", certId); }

    ROCSPCertID m_reqCert;
    RExtensions m_singleRequestExtensions;

private:
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
