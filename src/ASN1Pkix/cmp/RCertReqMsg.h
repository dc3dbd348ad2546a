#pragma once

#include "ASN1Pkix/cmp/RCertRequest.h"
#include "ASN1Pkix/cmp/RProofOfPossession.h"

namespace Halyard {

/// CertReqMsg ::= SEQUENCE {                                         (RFC 4211, 3)
///     certReq  CertRequest,
///     pop      ProofOfPossession OPTIONAL,
///     regInfo  SEQUENCE OF AttributeTypeAndValue OPTIONAL }
class RCertReqMsg : public SETCodeBase {
public:
    static constexpr unsigned kHasPop = 0x01;
    static constexpr unsigned kHasRegInfo = 0x02;

    RCertReqMsg() : SETCodeBase("RCertReqMsg") {}

    int setCertReq(RCertRequest& request) { return copyMember(m_certReq, "m_certReq", request); }
    int setPop(RProofOfPossession& proof) { return markPresent(kHasPop, copyMember(m_pop, "m_pop", proof)); }
    int setPop(ByteView der);
    int addRegInfo(RAttributeTypeAndValue& info) { return markPresent(kHasRegInfo, appendTo(m_regInfo, info)); }

    RCertRequest m_certReq;
    RProofOfPossession m_pop;
    ASN1Sequence m_regInfo;

private:
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
