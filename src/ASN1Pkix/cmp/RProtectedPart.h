#pragma once

#include "ASN1Pkix/cmp/RPKIMessage.h"

namespace Halyard {

/// ProtectedPart ::= SEQUENCE { header PKIHeader, body PKIBody }     (RFC 4210, 5.1.3)
///
/// What the protection of a message covers. It only encodes, and does so straight from the message.
class RProtectedPart : public SETCodeBase {
public:
    explicit RProtectedPart(RPKIMessage& message)
        : SETCodeBase("RProtectedPart"), m_header(message.m_header), m_body(message.m_body) {}

private:
    int encode(DerBuilder& der) override;

    RPKIHeader& m_header;
    RPKIBody& m_body;
};

}  // namespace Halyard
