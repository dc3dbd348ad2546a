#pragma once

#include "ASN1Pkix/x509/extensions/RGeneralSubtrees.h"

namespace Halyard {

/// NameConstraints ::= SEQUENCE {                                    (RFC 5280, 4.2.1.10)
///     permittedSubtrees  [0] IMPLICIT GeneralSubtrees OPTIONAL,
///     excludedSubtrees   [1] IMPLICIT GeneralSubtrees OPTIONAL }
class RNameConstraints : public SETCodeBase {
public:
    static constexpr unsigned kHasPermittedSubtrees = 0x01;
    static constexpr unsigned kHasExcludedSubtrees = 0x02;

    RNameConstraints() : SETCodeBase("RNameConstraints") {}

    RGeneralSubtrees m_permittedSubtrees;
    RGeneralSubtrees m_excludedSubtrees;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
