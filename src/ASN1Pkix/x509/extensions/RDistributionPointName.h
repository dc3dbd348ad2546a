#pragma once

#include "ASN1Pkix/name/RRelativeDistinguishedName.h"
#include "ASN1Pkix/x509/RGeneralNames.h"

namespace Halyard {

/// DistributionPointName ::= CHOICE {                                (RFC 5280, 4.2.1.13)
///     fullName                 [0] IMPLICIT GeneralNames,
///     nameRelativeToCRLIssuer  [1] IMPLICIT RelativeDistinguishedName }
///
/// The decoder always copies, and takes the tag off the alternative.
class RDistributionPointName : public SETCodeBase {
public:
    static constexpr unsigned kFullName = 1;
    static constexpr unsigned kNameRelativeToCrlIssuer = 2;

    RDistributionPointName() : SETCodeBase("RDistributionPointName") {}

    /// The chosen alternative as a plain SEQUENCE or SET.
    ByteString m_bsChoice;
    RGeneralNames m_fullName;
    RRelativeDistinguishedName m_nameRelativeToCRLIssuer;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
