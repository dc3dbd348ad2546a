#pragma once

#include "ASN1Pkix/ocsp/RRevokedInfo.h"

namespace Halyard {

/// CertStatus ::= CHOICE {                                           (RFC 2560, 4.2.1)
///     good     [0] IMPLICIT NULL,
///     revoked  [1] IMPLICIT RevokedInfo,
///     unknown  [2] IMPLICIT NULL }
class RCertStatus : public SETCodeBase {
public:
    static constexpr unsigned kGood = 1;
    static constexpr unsigned kRevoked = 2;
    static constexpr unsigned kUnknown = 3;

    RCertStatus() : SETCodeBase("RCertStatus") { m_revoked.m_ucImplicit = true; }

    RRevokedInfo m_revoked;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
