#pragma once

#include "ASN1/ASN1Sequence.h"
#include "ASN1/ASN1UTF8String.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// The otherName of a subjectAltName that names the holder and carries the virtual identifier.
///
/// IdentifyData ::= SEQUENCE {
///     realName  UTF8String,
///     userInfo  SEQUENCE OF AttributeTypeAndValue OPTIONAL,
///     ... }
/// Its end is open: what follows userInfo is passed over.
class RIdentifyData : public SETCodeBase {
public:
    static constexpr unsigned kHasUserInfo = 0x01;

    RIdentifyData() : SETCodeBase("RIdentifyData") {}

    /// In UCS-2, low octet first.
    const ByteString& getRealName() { return m_realName.getUnicode(); }
    /// The DER of the first element; status 1 when there is none.
    ByteView getUserInfo() { return componentOf(m_userInfo, "m_userInfo", 0); }

    ASN1UTF8String m_realName;
    ASN1Sequence m_userInfo;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
