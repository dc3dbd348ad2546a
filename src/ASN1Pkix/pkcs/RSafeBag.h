#pragma once

#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1/ASN1Set.h"
#include "ASN1Pkix/x509/RAttribute.h"

namespace Halyard {

/// SafeBag ::= SEQUENCE {                                            (RFC 7292, 4.2)
///     bagId          OBJECT IDENTIFIER,
///     bagValue       [0] EXPLICIT ANY DEFINED BY bagId,
///     bagAttributes  SET OF Attribute OPTIONAL }
class RSafeBag : public SETCodeBase {
public:
    static constexpr unsigned kHasBagAttributes = 0x01;

    RSafeBag() : SETCodeBase("RSafeBag") {}

    int setBagId(ByteView oid) { return setOid(m_bagId, "m_bagId", oid); }
    const ByteString& getBagId() { return oidOf(m_bagId, "m_bagId"); }
    int addBagAttribute(RAttribute& attribute) {
        return markPresent(kHasBagAttributes, appendTo(m_bagAttributes, attribute));
    }

    ASN1ObjectIdentifier m_bagId;
    ByteString m_bagValue;  ///< the element inside [0]
    ASN1Set m_bagAttributes;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
