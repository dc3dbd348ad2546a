// The last stage of a verification: down a validated path, asking after the revocation of each certificate.

#include <algorithm>

#include "ASN1Pkix/Oids.h"
#include "LarkApi/revocation/CrlCheck.h"
#include "LarkApi/revocation/OcspCheck.h"
#include "LarkApi/verify/Verification.h"
#include "LarkApi/verify/VerificationPass.h"
#include "LarkApi/verify/VerifyState.h"
#include "NvProcess/cert/PCertUtil2.h"

namespace Halyard {
namespace {

bool isWithdrawn(int status) {
    return status == LARK_ERR_CERT_ON_HOLD || status == LARK_ERR_CERT_REVOKED;
}

/// A root is its own issuer.
IssuedCert issuedCertAt(PRFC3280_PathValidation& path, int index) {
    return {.cert = path.getCert(index), .issuerCert = path.getCert(std::max(index - 1, 0))};
}

}  // namespace

int VerificationPass::checkRevocation() {
    m_call.exam().print("- 인증서 폐지여부 확인");
    const int last = m_validator.certCount() - 1;
    if ((m_state.nCertCheck & LARK_CHECK_ARL) != 0) {
        for (int index = 0; index <= (isCrlIssuer() ? last : last - 1); ++index) {
            if (const int status = checkAuthority(index)) return status;
        }
    }
    if (!isCrlIssuer()) {
        m_call.exam().print(" +- 사용자 인증서 폐지여부 확인");
        if (!isResponder() && (m_state.nCertCheck & LARK_CHECK_OCSP) != 0) return askResponder(last);
        if ((m_state.nCertCheck & LARK_CHECK_CRL) != 0 || mustCheckOwnCrl()) return consultCrl(last);
    }
    m_call.exam().print(" +- 성공");
    return LARK_OK;
}

int VerificationPass::checkAuthority(int index) {
    m_call.exam().print(index == 0 ? " +- Root 인증서 폐지여부 확인" : " +- 인증기관 인증서 폐지여부 확인");
    const ByteView points = m_validator.getCRLDPs(index);
    if (points.empty()) {
        m_call.exam().print("  +- ARL 배포 지점 정보 없음");
        return LARK_OK;
    }
    const int status = checkRevocationByCRL(m_call, ListKind::Arl, points, issuedCertAt(m_validator, index));
    if (status == LARK_OK) return LARK_OK;
    if (isWithdrawn(status) && m_caList.isCached() && index < m_validator.certCount() - 1) {
        return refetch("!! 상위 인증서 중 폐지/효력정지된 인증서가 있습니다.");
    }
    return failRevocation(status, "인증기관 인증서 ");
}

int VerificationPass::askResponder(int index) {
    m_call.exam().print("  +- OCSP 이용");
    const bool mayUseCrl = (m_state.nCertCheck & LARK_CHECK_CRL) != 0;
    const ByteView url = m_validator.getOCSPURL(index);
    if (url.empty()) return mayUseCrl ? consultCrl(index) : m_call.fail(LARK_ERR_NO_OCSP_URL);

    const IssuedCert subject = issuedCertAt(m_validator, index);
    ByteString responder;
    int status =
        checkRevocationByOCSP(m_call, url, subject, {m_request.requesterCert, m_request.requesterKey}, responder);
    if (!responder.empty()) status = vouchForAnswer(status, responder);
    if (status == LARK_OK) m_call.exam().print("   +- 성공 ...");
    if (status == LARK_OK || isWithdrawn(status)) return status;

    const ByteString failure = m_call.ctx.pszLastMsg;
    if (const LogLine line = m_call.exam())
        line.printEscaped(ByteString::concat({"   +- 실패 ... (원인 : ", failure, ")"}));
    if (mayUseCrl) {
        // Without a CRL the failure stands, or whoever blocks the responder could pass off a revoked certificate.
        const int crlStatus = consultCrl(index);
        if (!m_validator.getCRLDPs(index).empty()) return crlStatus;
    }
    return m_call.fail(status, Message::escaped(failure));
}

// Bad news too is believed only from a responder in good standing. One that is not leaves no answer, so the CRL
// decides where the checks ask for it.
int VerificationPass::vouchForAnswer(int verdict, ByteView responder) {
    const ByteString message = m_call.ctx.pszLastMsg;
    if (verifyAnswerSigner(m_call.unprefixed(), responder) != LARK_OK) {
        return m_call.fail(
            LARK_ERR_OCSP_BAD_RESPONSE,
            Message::escaped(ByteString::concat(
                {"OCSP 응답에 서명한 OCSP 서버 인증서를 검증하지 못하였습니다. - ", m_call.ctx.pszLastMsg})));
    }
    if (verdict == LARK_OK) {
        m_call.clearLastError();
    } else {
        m_call.setLastError(verdict, message);
    }
    return verdict;
}

/// RFC 6960, 4.2.2.2.1: no responder is asked about a responder, so where OCSP is selected a responder's certificate is
/// checked against the CRL that it names, unless its issuer says that it need not be: the delegate that signed an
/// answer, and a responder certificate that the caller verifies, alike. One that names no CRL has none to consult.
bool VerificationPass::mustCheckOwnCrl() const {
    if (!isResponder() || (m_state.nCertCheck & LARK_CHECK_OCSP) == 0) return false;
    PCertUtil2 reader;
    reader.getExtensionValue(m_request.cert, oid::kOcspNoCheck);
    return reader.status() != 0;
}

int VerificationPass::consultCrl(int index) {
    m_call.exam().print("  +- CRL 이용");
    const ByteView points = m_validator.getCRLDPs(index);
    if (points.empty()) {
        m_call.exam().print("   +- CRL 배포지점 정보 없음");
        m_call.clearLastError();
        return LARK_OK;
    }
    const int status = checkRevocationByCRL(m_call, ListKind::Crl, points, issuedCertAt(m_validator, index));
    m_call.exam().print(status == LARK_OK ? "   +- 성공 ..." : "   +- 실패 ...");
    return status == LARK_OK ? LARK_OK : failRevocation(status, "");
}

int VerificationPass::failRevocation(int status, const char* subject) {
    return m_call.fail(
        status, Message::escaped(ByteString::concat({isResponder() ? "OCSP" : "검증하고자 하는", " 인증서의 ", subject,
                                                     "폐지 여부 확인 - ", m_call.ctx.pszLastMsg})));
}

}  // namespace Halyard
