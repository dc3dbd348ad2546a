#include "NvProcess/cmp/PRevocationResProcess.h"

#include "ASN1Pkix/cmp/RPKIMessage.h"
#include "ASN1Pkix/cmp/RPKIStatusInfo.h"
#include "ASN1Pkix/cmp/RRevRepContent.h"

namespace Halyard {

int PRevocationResProcess::processRP(ByteView der) {
    enter();
    RPKIMessage message;
    if (message.fromASN1Object(der, Copy::No) != 0) return fail(1, "pkiMessage", message);
    takeSenderNonce(message.m_header);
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
    m_bsStatusText = "폐기 요청한 인증서 세트가 폐지 되었습니다.";
    return 0;
}

}  // namespace Halyard
