#pragma once

#include "ASN1/ASN1Boolean.h"
#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// Extension ::= SEQUENCE {                                          (RFC 5280, 4.1)
///     extnID     OBJECT IDENTIFIER,
///     critical   BOOLEAN DEFAULT FALSE,
///     extnValue  OCTET STRING }
class RExtension : public SETCodeBase {
public:
    RExtension() : SETCodeBase("RExtension") { m_critical.setValue(false); }

    int setExtensionID(ByteView oid) { return setOid(m_extnID, "m_extnID", oid); }
    const ByteString& getExtensionID() { return oidOf(m_extnID, "m_extnID"); }

    /// True for every BER form of TRUE, so that no spelling gets a critical extension ignored.
    bool isCritical() const;

    ASN1ObjectIdentifier m_extnID;
    ASN1Boolean m_critical;
    ASN1OctetString m_extnValue;  ///< holds the DER of the extension's own syntax

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
