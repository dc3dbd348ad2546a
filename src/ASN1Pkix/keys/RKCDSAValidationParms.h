/*
 * Declares the seed and count pair that RKCDSAParameters embeds as its optional last component.
 */
#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// ValidationParms ::= SEQUENCE {                                    (KCDSA)
///     seed   OCTET STRING,
///     count  INTEGER }
class RKCDSAValidationParms : public SETCodeBase {
public:
    RKCDSAValidationParms() : SETCodeBase("RKCDSAValidationParms") {}

    // Neither member has a presence bit, since the two are mandatory and always written together.
    ASN1OctetString m_seed;
    ASN1Integer m_count;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
