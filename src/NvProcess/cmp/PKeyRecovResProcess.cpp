#include "NvProcess/cmp/PKeyRecovResProcess.h"

#include "ASN1Pkix/cmp/RCertifiedKeyPair.h"
#include "ASN1Pkix/cmp/RKeyRecRepContent.h"
#include "ASN1Pkix/cmp/RPKIMessage.h"
#include "NvProcess/cmp/PPKIProtection.h"

namespace Halyard {
namespace {

constexpr char kRefused[] = "키 복구 요청이 다음 오류로 인해 거절되었습니다. : ";

}  // namespace

int PKeyRecovResProcess::processKRP(ByteView der) {
    enter();
    RPKIMessage message;
    if (const int step = readAnswer(der, message)) return step;
    // An error message is a refusal, as in place of an ip: it delivers nothing.
    if (message.m_body.m_ucBitMask == RPKIBody::kError) return readRefusal(message.m_body.m_content, kRefused, 8);
    if (message.m_body.m_ucBitMask != RPKIBody::kKrp) return fail(6, "pPKIBody", "The PKI body is not KRP.");

    RKeyRecRepContent content;
    if (content.fromASN1Object(message.m_body.m_content, Copy::No) != 0) return fail(8, "keyRecRepContent", content);
    if (isRefusal(content.m_status, kRefused)) return 0;
    if (const int step = requireProtection(message, ProtectionKey::secret(m_store.m_bsAuthCode), 9, 9)) return step;

    if (const int step = storeKeyPair(content)) return step;
    m_bsStatusText = kIssued;
    return 0;
}

int PKeyRecovResProcess::storeKeyPair(RKeyRecRepContent& content) {
    if (!content.has(RKeyRecRepContent::kHasKeyPairHist)) {
        return fail(10, "certResponse", "Private key and certificate for key management does not exist.");
    }
    if (content.m_keyPairHist.count() != 1) return fail(11, "keyRecRepContent", "The key pair counter is not 1.");
    RCertifiedKeyPair pair;
    if (pair.fromASN1Object(content.getKeyPairHist(), Copy::No) != 0) return fail(12, "certifiedKeyPair", pair);

    ByteString key;
    if (const int step = decryptKmKey(pair, key, 13)) return step;
    if (m_store.setKmKey(key) != 0) return fail(15, "m_pCMPCodeBase", m_store);
    return storeKmCert(pair.m_certOrEncCert, kUsualCipher, 17);
}

}  // namespace Halyard
