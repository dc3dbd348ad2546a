#pragma once

#include "ASN1/ASN1BitString.h"
#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/cmp/RPKIFreeText.h"

namespace Halyard {

/// PKIStatusInfo ::= SEQUENCE {                                      (RFC 4210, 5.2.3)
///     status        INTEGER,
///     statusString  PKIFreeText OPTIONAL,
///     failInfo      BIT STRING OPTIONAL }
class RPKIStatusInfo : public SETCodeBase {
public:
    static constexpr unsigned kHasStatusString = 0x01;
    static constexpr unsigned kHasFailInfo = 0x02;

    enum PKIStatus : int {
        kGranted = 0,
        kGrantedWithMods = 1,
        kRejection = 2,
        kWaiting = 3,
        kRevocationWarning = 4,
        kRevocationNotification = 5,
        kKeyUpdateWarning = 6,
    };

    RPKIStatusInfo() : SETCodeBase("RPKIStatusInfo") {}

    /// The first 32 PKIFailureInfo bits, badAlg topmost; 0 when there are none.
    u32 getFailInfo() const;

    ASN1Integer m_status;  ///< after a decode it fits an int
    RPKIFreeText m_statusString;
    ASN1BitString m_failInfo;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
