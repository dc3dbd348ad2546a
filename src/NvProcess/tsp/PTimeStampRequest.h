#pragma once

#include "ASN1Pkix/tsp/RTimeStampReq.h"
#include "NvProcess/ProcessBase.h"

namespace Halyard {

/// Builds a TimeStampReq (RFC 3161, 2.4.1).
class PTimeStampRequest : public ProcessBase {
public:
    PTimeStampRequest() : ProcessBase("PTimeStampRequest") {}

    /// 1 and 2 for an identifier that is no hash's, 4 for a digest of another length than that hash gives.
    int setMessageImprint_ByHash(ByteView hashedMessage, ByteView hashOid);
    /// 1 for a text that is no object identifier.
    int setReqPolicy(ByteView policyOid);
    /// The policy in the usual text form, whatever stood between its arcs.
    const ByteString& getReqPolicy() { return m_pTimeStampReq.m_reqPolicy.getOID(); }
    void setNonce(ByteView nonce) { m_pTimeStampReq.setNonce(nonce); }
    /// Asks for the authority's certificate.
    void setCertReq() { m_pTimeStampReq.setCertReq(true); }

    int makeTimeStampReq(ByteString& request);

private:
    RTimeStampReq m_pTimeStampReq;
};

}  // namespace Halyard
