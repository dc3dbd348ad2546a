#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// RC2-CBC-Parameter ::= SEQUENCE {                                  (RFC 8018, B.2.3)
///     rc2ParameterVersion  INTEGER OPTIONAL,
///     iv                   OCTET STRING (SIZE(8)) }
class RRC2_CBC_Parameter : public SETCodeBase {
public:
    static constexpr unsigned kHasVersion = 0x01;

    RRC2_CBC_Parameter() : SETCodeBase("RRC2_CBC_Parameter") {}

    /// The version stands for an effective key length (RFC 2268, 6).
    void setVersion(int version);
    /// 1 unless it has 8 octets. The decoder takes any length.
    int setIV(ByteView iv);

    ASN1Integer m_rc2ParameterVersion;
    ASN1OctetString m_iv;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
