#pragma once

#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1/ASN1Set.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// Attribute ::= SEQUENCE {                                          (RFC 5652, 5.3)
///     attrType    OBJECT IDENTIFIER,
///     attrValues  SET OF AttributeValue }
class RAttribute : public SETCodeBase {
public:
    RAttribute() : SETCodeBase("RAttribute") {}

    int setAttrType(ByteView oid) { return setOid(m_attrType, "m_attrType", oid); }
    const ByteString& getAttrType() { return oidOf(m_attrType, "m_attrType"); }
    /// The whole element of the first value. Status 1 when there is none.
    ByteView getAttrValue() { return componentOf(m_attrValues, "m_attrValues", 0); }

    ASN1ObjectIdentifier m_attrType;
    ASN1Set m_attrValues;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
