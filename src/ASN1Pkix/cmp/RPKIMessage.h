#pragma once

#include "ASN1/ASN1BitString.h"
#include "ASN1Pkix/cmp/RPKIBody.h"
#include "ASN1Pkix/cmp/RPKIHeader.h"

namespace Halyard {

/// PKIMessage ::= SEQUENCE {                                         (RFC 4210, 5.1)
///     header      PKIHeader,
///     body        PKIBody,
///     protection  [0] BIT STRING OPTIONAL,
///     extraCerts  [1] SEQUENCE OF Certificate OPTIONAL }
class RPKIMessage : public SETCodeBase {
public:
    static constexpr unsigned kHasProtection = 0x01;
    static constexpr unsigned kHasExtraCerts = 0x02;

    RPKIMessage() : SETCodeBase("RPKIMessage") {}

    int setHeader(RPKIHeader& header) { return copyMember(m_header, "m_header", header); }
    void setProtection(ByteView bits);
    /// Status 1 when absent.
    ByteView getProtection() { return bitsOf(m_protection, "m_protection"); }

    RPKIHeader m_header;
    RPKIBody m_body;
    ASN1BitString m_protection;
    ASN1Sequence m_extraCerts;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
