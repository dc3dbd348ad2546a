#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// PBEParameter ::= SEQUENCE {                                       (RFC 8018, A.3; RFC 7292, C)
///     salt            OCTET STRING,
///     iterationCount  INTEGER }
class RPBEParameter : public SETCodeBase {
public:
    RPBEParameter() : SETCodeBase("RPBEParameter") {}
    /// Decodes a copy of `der`; the result is in status().
    explicit RPBEParameter(ByteView der) : RPBEParameter() { m_nStatus = fromASN1Object(der); }

    ASN1OctetString m_salt;
    ASN1Integer m_iterationCount;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
