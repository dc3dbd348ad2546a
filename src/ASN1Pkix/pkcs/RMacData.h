#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/pkcs/RDigestInfo.h"

namespace Halyard {

/// MacData ::= SEQUENCE {                                            (RFC 7292, 4)
///     mac         DigestInfo,
///     macSalt     OCTET STRING,
///     iterations  INTEGER DEFAULT 1 }
class RMacData : public SETCodeBase {
public:
    static constexpr unsigned kHasIterations = 0x01;

    RMacData() : SETCodeBase("RMacData") { m_iterations.setValue(1); }

    /// A count that was set is written, even the default.
    void setIterations(int count);

    RDigestInfo m_mac;
    ASN1OctetString m_macSalt;
    ASN1Integer m_iterations;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
