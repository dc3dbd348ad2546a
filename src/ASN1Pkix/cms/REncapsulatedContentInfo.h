#pragma once

#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// EncapsulatedContentInfo ::= SEQUENCE {                            (RFC 5652, 5.2)
///     eContentType  OBJECT IDENTIFIER,
///     eContent      [0] EXPLICIT OCTET STRING OPTIONAL }
class REncapsulatedContentInfo : public SETCodeBase {
public:
    static constexpr unsigned kHasEContent = 0x01;

    REncapsulatedContentInfo() : SETCodeBase("REncapsulatedContentInfo") { m_eContent.setExplicitTag(0); }

    int setContentType(ByteView oid) { return setOid(m_eContentType, "m_eContentType", oid); }
    const ByteString& getContentType() { return oidOf(m_eContentType, "m_eContentType"); }

    /// With Copy::No the content must outlive the encoding. A detached signature has none.
    void setContent(ByteView content, Copy copy = Copy::Yes);
    /// No bytes when absent: has(kHasEContent) tells that from an empty content.
    ByteView getContent() const { return has(kHasEContent) ? m_eContent.getValue() : ByteView(); }

    ASN1ObjectIdentifier m_eContentType;
    ASN1OctetString m_eContent;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
