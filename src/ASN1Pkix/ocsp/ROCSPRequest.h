#pragma once

#include "ASN1Pkix/ocsp/RSignature.h"
#include "ASN1Pkix/ocsp/RTBSRequest.h"

namespace Halyard {

/// OCSPRequest ::= SEQUENCE {                                        (RFC 2560, 4.1.1)
///     tbsRequest         TBSRequest,
///     optionalSignature  [0] EXPLICIT Signature OPTIONAL }
class ROCSPRequest : public SETCodeBase {
public:
    static constexpr unsigned kHasOptionalSignature = 0x01;

    ROCSPRequest() : SETCodeBase("ROCSPRequest") {}

    int setTBSRequest(RTBSRequest& request) { return copyMember(m_tbsRequest, "m_tbsRequest", request); }
    /// From its DER; 1 when that does not decode.
    int setTBSRequest(ByteView der);
    int setSignature(RSignature& signature);

    RTBSRequest m_tbsRequest;
    RSignature m_optionalSignature;

private:
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
