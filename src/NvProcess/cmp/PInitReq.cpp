#include "NvProcess/cmp/PInitReq.h"

#include "ASN1Pkix/cmp/RCertReqMessages.h"
#include "NvProcess/cmp/PPKIBody.h"

namespace Halyard {

const ByteString& PInitReq::makeIR(ByteView signPop, ByteView kmPop) {
    if (makePKIHeaderAndBody(RPKIBody::kIr, signPop, kmPop) != 0) return failBuild();
    return protectWithSecret(m_store.m_bsAuthCode, 15);
}

const ByteString& PInitReq::makeKUR() {
    if (makePKIHeaderAndBody(RPKIBody::kKur, {}, {}) != 0) return failBuild();
    return protectWithKey(&PCMPCodeBase::getOldSignPrivateKeyInfo, m_store.m_bsOldSignCert);
}

const ByteString& PInitReq::makeKUR_ProtectedPart(ByteView signPop, ByteView kmPop) {
    return makePKIHeaderAndBody(RPKIBody::kKur, signPop, kmPop) == 0 ? protectedPart() : failBuild();
}

int PInitReq::makePKIHeaderAndBody(unsigned bodyType, ByteView signPop, ByteView kmPop) {
    startMessage();
    if (genKeyPair(bodyType) != 0) return fail(2, "this", *this);

    HeaderFields fields{.recipNonce = m_store.m_bsRecipNonce};
    if (bodyType == RPKIBody::kIr) {
        fields.senderKID = m_store.m_bsRefNum;
    } else {
        fields.signerCert = m_store.m_bsOldSignCert;
    }
    const HeaderSteps steps{.sender = 3, .recipient = 4, .mac = 5, .signerKey = 5, .signature = 6, .time = 7};
    if (const int step = makeHeader(fields, steps)) return step;

    RCertReqMessages requests;
    if (const int step = makeRequests(requests, bodyType, signPop, kmPop)) return step;
    if (bodyType == RPKIBody::kIr) {
        m_pPKIMessage.m_body.setInitializationRequest(requests);
    } else {
        m_pPKIMessage.m_body.setKeyUpdateRequest(requests);
    }
    return 0;
}

int PInitReq::makeRequests(RCertReqMessages& requests, unsigned bodyType, ByteView signPop, ByteView kmPop) {
    PPKIBody body;
    const auto add = [&](int step, const auto& fill) {
        RCertReqMsg request;
        if (fill(request) != 0) return fail(step, "pkiBodyProcess", body);
        return requests.add(request) == 0 ? 0 : fail(step + 1, "certReqMessages", requests);
    };

    int step = add(8, [&](RCertReqMsg& request) {
        return signPop.empty() ? body.composePKIBody(request, m_store, bodyType)
                               : body.composePKIBody(request, m_store, bodyType, signPop);
    });
    if (step == 0 && m_store.wantsKmCert()) {
        const bool weHoldTheKey = m_store.m_ucKmKeyGen || m_store.keepsKeys(bodyType);
        step = add(10, [&](RCertReqMsg& request) {
            return weHoldTheKey && kmPop.empty() ? body.composeKmKeyGen(request, m_store, bodyType)
                                                 : body.composeKmKeyGen(request, m_store, bodyType, kmPop);
        });
    }
    for (int index = 0; step == 0 && index < m_store.otherCertCnt(); ++index) {
        step =
            add(12, [&](RCertReqMsg& request) { return body.composeOtherPKIBody(request, m_store, bodyType, index); });
    }
    return step;
}

}  // namespace Halyard
