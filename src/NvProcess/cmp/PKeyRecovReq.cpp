#include "NvProcess/cmp/PKeyRecovReq.h"

#include "ASN1Pkix/cmp/RCertReqMessages.h"
#include "NvProcess/cmp/PPKIBody.h"

namespace Halyard {

const ByteString& PKeyRecovReq::makeKRR() {
    startMessage();
    const HeaderFields fields{
        .senderKID = m_store.m_bsRefNum, .recipNonce = m_store.m_bsRecipNonce, .caCode = cacode::kNone};
    m_nStatus = makeHeader(fields, {.mac = 4, .time = 5});
    if (m_nStatus != 0) return m_bsResult;

    PPKIBody body;
    RCertReqMsg request;
    if (body.composePKIBody(request, m_store, RPKIBody::kKrr) != 0) return failResult(6, "pkiBodyProcess", body);
    RCertReqMessages requests;
    if (requests.add(request) != 0) return failResult(7, "certReqMessages", requests);
    m_pPKIMessage.m_body.setKeyRecoveryRequest(requests);
    return protectWithSecret(m_store.m_bsAuthCode, 10);
}

}  // namespace Halyard
