#pragma once

#include "ASN1/ASN1GeneralizedTime.h"
#include "ASN1Pkix/cmp/RCertTemplate.h"

namespace Halyard {

/// RevDetails ::= SEQUENCE {                                         (RFC 2510, 3.3.9)
///     certDetails       CertTemplate,
///     revocationReason  ReasonFlags OPTIONAL,
///     badSinceDate      GeneralizedTime OPTIONAL,
///     crlEntryDetails   Extensions OPTIONAL }
class RRevDetails : public SETCodeBase {
public:
    static constexpr unsigned kHasRevocationReason = 0x01;
    static constexpr unsigned kHasBadSinceDate = 0x02;
    static constexpr unsigned kHasCrlEntryDetails = 0x04;

    RRevDetails() : SETCodeBase("RRevDetails") {}

    /// The first 16 ReasonFlags, the first one topmost. 1 when none is set.
    int setRevocationReason(u16 flags);

    RCertTemplate m_certDetails;
    ASN1BitString m_revocationReason;
    ASN1GeneralizedTime m_badSinceDate;
    RExtensions m_crlEntryDetails;

private:
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
