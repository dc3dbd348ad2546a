#pragma once

#include "ASN1Pkix/x509/RPCaPubs.h"

namespace Halyard {

/// CertRepMessage ::= SEQUENCE {                                     (RFC 4210, 5.3.4)
///     caPubs    [1] EXPLICIT SEQUENCE OF Certificate OPTIONAL,
///     response  SEQUENCE OF CertResponse }
class RCertRepMessage : public SETCodeBase {
public:
    static constexpr unsigned kHasCaPubs = 0x01;

    RCertRepMessage() : SETCodeBase("RCertRepMessage") {}

    /// Status 1 for a bad index.
    ByteView getResponse(int index) { return componentOf(m_response, "m_response", index); }

    RPCaPubs m_caPubs;
    ASN1Sequence m_response;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
