#include "NvProcess/cmp/PRevocationResProcess.h"

#include "ASN1Pkix/cmp/RPKIMessage.h"
#include "ASN1Pkix/cmp/RPKIStatusInfo.h"
#include "ASN1Pkix/cmp/RRevRepContent.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/cmp/PPKIProtection.h"

namespace Halyard {

int PRevocationResProcess::processRP(ByteView der) {
    enter();
    RPKIMessage message;
    if (message.fromASN1Object(der, Copy::No) != 0) return fail(1, "pkiMessage", message);
    takeSenderNonce(message.m_header);
    // Without our nonce, an rp that the authority once gave for another rr would serve again (RFC 4210, 5.1.1).
    if (!message.m_header.has(RPKIHeader::kHasRecipNonce)) {
        return fail(2, "pPKIHeader", "The RecipNonce does not exist.");
    }
    if (answersAnother(message.m_header)) {
        return fail(2, "pPKIHeader", "The RecipNonce is different from SenderNonce corresponding rr message.");
    }
    if (message.m_body.m_ucBitMask != RPKIBody::kRp) return fail(3, "pPKIBody", "This is not a rp messsage.");

    RRevRepContent content;
    if (content.fromASN1Object(message.m_body.m_content, Copy::No) != 0) return fail(5, "revRep", content);
    if (content.m_status.count() == 0) return fail(4, "revRep", "There is not status information.");
    for (int index = 0; index < content.m_status.count(); ++index) {
        RPKIStatusInfo status;
        if (status.fromASN1Object(content.getStatus(index), Copy::No) != 0) return fail(6, "pkiStatusInfo", status);
        if (isRefusal(status, "인증서 폐지 요청이 다음 오류로 인해 거절되었습니다.. : ")) return 0;
    }
    if (const int step = checkProtection(message)) return step;
    m_bsStatusText = "폐기 요청한 인증서 세트가 폐지 되었습니다.";
    return 0;
}

int PRevocationResProcess::checkProtection(RPKIMessage& message) {
    if (!message.has(RPKIMessage::kHasProtection))
        return fail(kUnprotected, "pkiMessage", "Protection does not exist.");
    std::vector<ByteString> candidates;
    if (message.has(RPKIMessage::kHasExtraCerts)) {
        for (const ByteView cert : message.m_extraCerts) candidates.emplace_back(cert);
    }
    candidates.insert(candidates.end(), m_known.begin(), m_known.end());
    for (const ByteString& cert : candidates) {
        PCertUtil2 reader;
        const ByteString publicKeyInfo = reader.getSubjectPublicKeyInfo(cert);
        if (reader.status() != 0) continue;
        PPKIProtection protection;
        if (protection.verifyPKIProtection(message, ProtectionKey::publicKeyInfo(publicKeyInfo)) != 0) continue;
        if (!m_trust || !m_trust(cert)) continue;
        m_bsCaCert = cert;
        return 0;
    }
    return fail(kUnverified, "pkiProtection", "No trusted certificate of the authority verifies the protection.");
}

}  // namespace Halyard
