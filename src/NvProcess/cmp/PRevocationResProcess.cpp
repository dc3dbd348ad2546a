#include "NvProcess/cmp/PRevocationResProcess.h"

#include "ASN1Pkix/cmp/RPKIMessage.h"
#include "ASN1Pkix/cmp/RPKIStatusInfo.h"
#include "ASN1Pkix/cmp/RRevRepContent.h"

namespace Halyard {
namespace {

constexpr char kRefused[] = "인증서 폐지 요청이 다음 오류로 인해 거절되었습니다.. : ";

}  // namespace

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
    m_statuses.clear();
    if (message.m_body.m_ucBitMask == RPKIBody::kError) {
        if (const int step = readRefusal(message.m_body.m_content, kRefused, 5)) return step;
        return requireTrustedSignature(message, m_trust, m_known, kUnprotected, kUnverified, m_bsCaCert);
    }
    if (message.m_body.m_ucBitMask != RPKIBody::kRp) return fail(3, "pPKIBody", "This is not a rp messsage.");

    RRevRepContent content;
    if (content.fromASN1Object(message.m_body.m_content, Copy::No) != 0) return fail(5, "revRep", content);
    if (content.m_status.count() == 0) return fail(4, "revRep", "There is not status information.");
    bool isRefused = false;
    for (int index = 0; index < content.m_status.count(); ++index) {
        RPKIStatusInfo status;
        if (status.fromASN1Object(content.getStatus(index), Copy::No) != 0) return fail(6, "pkiStatusInfo", status);
        m_statuses.push_back(status.m_status.getIntValue());
        // The first refusal speaks for the answer.
        isRefused = isRefused || isRefusal(status, kRefused);
    }
    // A refusal that anyone could send would tell the caller that the authority keeps the certificates in force.
    if (const int step = requireTrustedSignature(message, m_trust, m_known, kUnprotected, kUnverified, m_bsCaCert)) {
        return step;
    }
    if (!isRefused) m_bsStatusText = "폐기 요청한 인증서 세트가 폐지 되었습니다.";
    return 0;
}

}  // namespace Halyard
