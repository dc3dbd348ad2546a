#pragma once

#include "ASN1Pkix/cmp/RPKIStatusInfo.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "ASN1Pkix/x509/RPCaPubs.h"

namespace Halyard {

/// KeyRecRepContent ::= SEQUENCE {                                   (RFC 4210, 5.3.8)
///     status       PKIStatusInfo,
///     newSigCert   [0] EXPLICIT Certificate OPTIONAL,
///     caCerts      [1] EXPLICIT SEQUENCE OF Certificate OPTIONAL,
///     keyPairHist  [2] EXPLICIT SEQUENCE OF CertifiedKeyPair OPTIONAL }
class RKeyRecRepContent : public SETCodeBase {
public:
    static constexpr unsigned kHasNewSigCert = 0x01;
    static constexpr unsigned kHasCaCerts = 0x02;
    static constexpr unsigned kHasKeyPairHist = 0x04;

    RKeyRecRepContent() : SETCodeBase("RKeyRecRepContent") {}

    /// The first key pair; status 1 when there is none.
    ByteView getKeyPairHist() { return componentOf(m_keyPairHist, "m_keyPairHist", 0); }

    RPKIStatusInfo m_status;
    RCertificate m_newSigCert;
    RPCaPubs m_caCerts;
    ASN1Sequence m_keyPairHist;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
