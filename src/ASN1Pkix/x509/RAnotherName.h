#pragma once

#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// AnotherName ::= SEQUENCE {                                        (RFC 5280, 4.2.1.6)
///     type-id  OBJECT IDENTIFIER,
///     value    [0] EXPLICIT ANY DEFINED BY type-id }
class RAnotherName : public SETCodeBase {
public:
    RAnotherName() : SETCodeBase("RAnotherName") {}

    const ByteString& getTypeId() { return oidOf(m_typeId, "m_typeId"); }

    ASN1ObjectIdentifier m_typeId;
    ByteString m_value;  ///< the whole [0] element

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
