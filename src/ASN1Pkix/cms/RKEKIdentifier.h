#pragma once

#include "ASN1/ASN1GeneralizedTime.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/cms/ROtherKeyAttribute.h"

namespace Halyard {

/// KEKIdentifier ::= SEQUENCE {                                      (RFC 5652, 6.2.3)
///     keyIdentifier  OCTET STRING,
///     date           GeneralizedTime OPTIONAL,
///     other          OtherKeyAttribute OPTIONAL }
class RKEKIdentifier : public SETCodeBase {
public:
    static constexpr unsigned kHasDate = 0x01;
    static constexpr unsigned kHasOther = 0x02;

    RKEKIdentifier() : SETCodeBase("RKEKIdentifier") {}

    ASN1OctetString m_keyIdentifier;
    ASN1GeneralizedTime m_date;
    ROtherKeyAttribute m_other;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
