#pragma once

#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// OtherKeyAttribute ::= SEQUENCE {                                  (RFC 5652, 10.2.7)
///     keyAttrId  OBJECT IDENTIFIER,
///     keyAttr    ANY DEFINED BY keyAttrId OPTIONAL }
class ROtherKeyAttribute : public SETCodeBase {
public:
    static constexpr unsigned kHasKeyAttr = 0x01;

    ROtherKeyAttribute() : SETCodeBase("ROtherKeyAttribute") {}

    ASN1ObjectIdentifier m_keyAttrId;
    ByteString m_keyAttr;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
