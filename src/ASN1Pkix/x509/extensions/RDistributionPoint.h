#pragma once

#include "ASN1/ASN1BitString.h"
#include "ASN1Pkix/x509/extensions/RDistributionPointName.h"

namespace Halyard {

/// ReasonFlags (RFC 5280, 4.2.1.13) from keyCompromise (1) to aACompromise (8), the first two octets read high first;
/// unused (0) is no reason. What a list covers is the meet of such masks (RFC 5280, 6.3.3, reasons_mask).
using ReasonMask = u16;
inline constexpr ReasonMask kEveryReason = 0x7F80;
/// The reasons that flag octets name, whose unused bits are clear.
inline ReasonMask reasonMaskOf(ByteView flags) {
    const unsigned first = flags.empty() ? 0 : flags[0];
    const unsigned second = flags.size() < 2 ? 0 : flags[1];
    return static_cast<ReasonMask>((first << 8 | second) & kEveryReason);
}

/// DistributionPoint ::= SEQUENCE {                                  (RFC 5280, 4.2.1.13)
///     distributionPoint  [0] EXPLICIT DistributionPointName OPTIONAL,
///     reasons            [1] IMPLICIT ReasonFlags OPTIONAL,
///     cRLIssuer          [2] IMPLICIT GeneralNames OPTIONAL }
class RDistributionPoint : public SETCodeBase {
public:
    static constexpr unsigned kHasDistributionPoint = 0x01;
    static constexpr unsigned kHasReasons = 0x02;
    static constexpr unsigned kHasCrlIssuer = 0x04;

    RDistributionPoint() : SETCodeBase("RDistributionPoint") {}

    /// The flag octets; m_reasons knows how many bits are unused. Status 1 when absent or without content.
    ByteView getReasons() { return bitsOf(m_reasons, "m_reasons"); }

    RDistributionPointName m_distributionPoint;
    ASN1BitString m_reasons;
    RGeneralNames m_cRLIssuer;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
