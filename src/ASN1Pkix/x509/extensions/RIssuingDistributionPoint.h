#pragma once

#include "ASN1/ASN1BitString.h"
#include "ASN1/ASN1Boolean.h"
#include "ASN1Pkix/x509/extensions/RDistributionPointName.h"

namespace Halyard {

/// IssuingDistributionPoint ::= SEQUENCE {                           (RFC 5280, 5.2.5)
///     distributionPoint           [0] EXPLICIT DistributionPointName OPTIONAL,
///     onlyContainsUserCerts       [1] IMPLICIT BOOLEAN DEFAULT FALSE,
///     onlyContainsCACerts         [2] IMPLICIT BOOLEAN DEFAULT FALSE,
///     onlySomeReasons             [3] IMPLICIT ReasonFlags OPTIONAL,
///     indirectCRL                 [4] IMPLICIT BOOLEAN DEFAULT FALSE,
///     onlyContainsAttributeCerts  [5] IMPLICIT BOOLEAN DEFAULT FALSE }
///
/// The decoder always copies, and sets an absent BOOLEAN to FALSE. A component that is none of the fields in its
/// place fails it.
class RIssuingDistributionPoint : public SETCodeBase {
public:
    static constexpr unsigned kHasDistributionPoint = 0x01;
    static constexpr unsigned kHasOnlyUserCerts = 0x02;
    static constexpr unsigned kHasOnlyCaCerts = 0x04;
    static constexpr unsigned kHasReasons = 0x08;
    static constexpr unsigned kHasIndirectCrl = 0x10;
    static constexpr unsigned kHasOnlyAttributeCerts = 0x20;

    RIssuingDistributionPoint() : SETCodeBase("RIssuingDistributionPoint") {}

    RDistributionPointName m_distributionPoint;
    ASN1Boolean m_onlyContainsUserCerts;
    ASN1Boolean m_onlyContainsCACerts;
    ASN1BitString m_reasons;
    ASN1Boolean m_indirectCRL;
    ASN1Boolean m_onlyContainsAttributeCerts;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
