#pragma once

#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// AttributeTypeAndValue ::= SEQUENCE {                              (RFC 5280, 4.1.2.4)
///     type   OBJECT IDENTIFIER,
///     value  ANY DEFINED BY type }
class RAttributeTypeAndValue : public SETCodeBase {
public:
    RAttributeTypeAndValue() : SETCodeBase("RAttributeTypeAndValue") {}

    int setType(ByteView oid) { return setOid(m_type, "m_type", oid); }
    const ByteString& getType() { return oidOf(m_type, "m_type"); }

    ASN1ObjectIdentifier m_type;
    ByteString m_value;  ///< one complete element, never examined here

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
