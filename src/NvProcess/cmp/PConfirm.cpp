#include "NvProcess/cmp/PConfirm.h"

namespace Halyard {

const ByteString& PConfirm::makeConfirm(bool afterKeyUpdate) {
    if (makePKIHeaderAndBody(afterKeyUpdate) != 0) return failBuild();
    if (afterKeyUpdate) return protectWithKey(&PCMPCodeBase::getOldSignPrivateKeyInfo, m_store.m_bsOldSignCert);
    const ByteString& certKey = m_store.m_bsKmCertSymKey;
    return protectWithSecret(certKey.empty() ? m_store.m_bsAuthCode : certKey.toHex(), 2);
}

const ByteString& PConfirm::makeCONF_ProtectedPart() {
    return makePKIHeaderAndBody(true) == 0 ? protectedPart() : failBuild();
}

int PConfirm::makePKIHeaderAndBody(bool afterKeyUpdate) {
    startMessage();
    HeaderFields fields{.senderKID = m_store.m_bsRefNum, .recipNonce = m_store.m_bsRecipNonce};
    if (afterKeyUpdate) fields.signerCert = m_store.m_bsOldSignCert;
    const HeaderSteps steps{.mac = 4, .signerKey = 5, .signature = 6, .time = 7, .timeLabel = "pkiHeader"};
    if (const int step = makeHeader(fields, steps)) return step;
    m_pPKIMessage.m_body.setPKIConfirmContent();
    return 0;
}

}  // namespace Halyard
