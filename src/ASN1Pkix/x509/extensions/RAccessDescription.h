/*
 * Holds one access method and the location that goes with it; decode() fills both, and
 * getAccessMethod() then gives the method's OID.
 */
#pragma once

#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1Pkix/x509/RGeneralName.h"

namespace Halyard {

/// AccessDescription ::= SEQUENCE {                                  (RFC 5280, 4.2.2.1)
///     accessMethod    OBJECT IDENTIFIER,
///     accessLocation  GeneralName }
class RAccessDescription : public SETCodeBase {
public:
    RAccessDescription() : SETCodeBase("RAccessDescription") {}

    const ByteString& getAccessMethod() { return oidOf(m_accessMethod, "m_accessMethod"); }

    ASN1ObjectIdentifier m_accessMethod;
    // A CHOICE: its tag tells which form of name the location has.
    RGeneralName m_accessLocation;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
