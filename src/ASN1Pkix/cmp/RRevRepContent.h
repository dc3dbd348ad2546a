#pragma once

#include "ASN1/ASN1Sequence.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// RevRepContent ::= SEQUENCE {                                      (RFC 4210, 5.3.10)
///     status    SEQUENCE OF PKIStatusInfo,
///     revCerts  [0] EXPLICIT SEQUENCE OF CertId OPTIONAL,
///     crls      [1] EXPLICIT SEQUENCE OF CertificateList OPTIONAL }
class RRevRepContent : public SETCodeBase {
public:
    static constexpr unsigned kHasRevCerts = 0x01;
    static constexpr unsigned kHasCrls = 0x02;

    RRevRepContent() : SETCodeBase("RRevRepContent") {}

    /// Status 1 for a bad index.
    ByteView getStatus(int index) { return componentOf(m_status, "m_status", index); }

    ASN1Sequence m_status;
    ASN1Sequence m_revCerts;
    ASN1Sequence m_crls;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
