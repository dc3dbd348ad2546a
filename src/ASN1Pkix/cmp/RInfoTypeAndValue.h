#pragma once

#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// InfoTypeAndValue ::= SEQUENCE {                                   (RFC 4210, 5.3.19)
///     infoType   OBJECT IDENTIFIER,
///     infoValue  ANY DEFINED BY infoType OPTIONAL }
class RInfoTypeAndValue : public SETCodeBase {
public:
    static constexpr unsigned kHasInfoValue = 0x01;

    RInfoTypeAndValue() : SETCodeBase("RInfoTypeAndValue") {}

    int setInfoType(ByteView oid) { return setOid(m_infoType, "m_infoType", oid); }

    ASN1ObjectIdentifier m_infoType;
    ByteString m_infoValue;  ///< one complete element

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
