/*
 * Takes one certificate through path building, trust in the root, validation and revocation, in
 * that order, and stops at the first failure. The steps share m_validator: compose fills it with
 * the path, and the later ones judge what it holds. m_caList remembers whether the CA certificates
 * came from a cache; if so, a failure that fresh ones might cure becomes kRefetch instead of a
 * stored error. A path enters the caches only after all steps have succeeded.
 */
#include "LarkApi/verify/VerificationPass.h"

#include "ASN1Pkix/name/PreparedName.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "LarkApi/StatusText.h"
#include "LarkApi/verify/ExamRule.h"
#include "LarkApi/verify/TrustList.h"
#include "LarkApi/verify/VerifyState.h"
#include "NvProcess/cert/PPCaPubs.h"

namespace Halyard {
namespace {

using Validator = PRFC3280_PathValidation;

Validator::EndEntityType endEntityTypeOf(int certType) {
    switch (certType) {
        case LARK_CERT_TYPE_SIGNING: return Validator::EndEntityType::Signing;
        case LARK_CERT_TYPE_KEY_MANAGEMENT: return Validator::EndEntityType::KeyManagement;
        case LARK_CERT_TYPE_OCSP_RESPONDER: return Validator::EndEntityType::OcspResponder;
        case LARK_CERT_TYPE_TIME_STAMPING: return Validator::EndEntityType::TimeStamping;
        case kCertTypeCrlIssuer: return Validator::EndEntityType::CrlIssuer;
        default: return Validator::EndEntityType::None;
    }
}

// Both validity reasons share one status, so whoever must tell an expired CA from an expired end
// entity has to look at the reason itself. Reasons without a case become LARK_ERR_PATH_INVALID,
// which failValidation takes as a hint of a changed issuer key.
int statusOf(int failReason) {
    switch (failReason) {
        case Validator::kCaValidity:
        case Validator::kEndEntityValidity: return LARK_ERR_VALIDITY_PERIOD;
        case Validator::kKeyUsage: return LARK_ERR_PATH_KEY_USAGE;
        case Validator::kBasicConstraints: return LARK_ERR_PATH_BASIC_CONSTRAINTS;
        case Validator::kNameConstraints: return LARK_ERR_PATH_NAME_CONSTRAINTS;
        case Validator::kCertificatePolicies: return LARK_ERR_PATH_POLICY;
        default: return LARK_ERR_PATH_INVALID;
    }
}

/// The last certificate of a list whose subject is the name `name`, by the one comparison of names; empty when there
/// is none.
ByteString findBySubject(ByteView caPubs, ByteView name) {
    PPCaPubs list;
    RRDNSequence wanted;
    if (list.parseCaPubs(caPubs) != 0 || wanted.fromASN1Object(name, Copy::No) != 0) return {};
    const PreparedName prepared(wanted);
    ByteView found;
    for (const ByteView cert : list.certs()) {
        RCertificate decoded;
        // One undecodable certificate does not spoil the search; it is passed over.
        if (decoded.fromASN1Object(cert, Copy::No) != 0) continue;
        const RRDNSequence& subject = decoded.m_tbsCertificate.m_subject;
        // Equal encodings match at once. Only otherwise is the subject prepared and compared, so
        // that one name encoded in two ways can still match.
        if (subject.elements().getValue() == wanted.elements().getValue() ||
            PreparedName(subject).compare(prepared) == 0) {
            // No break here: with matches at positions 1 and 3, the one at 3 is returned.
            found = cert;
        }
    }
    return ByteString(found);
}

}  // namespace

// Keeps references to the request and to the handle's state, so both must outlive the pass.
VerificationPass::VerificationPass(const ApiCall& call, const VerifyRequest& request)
    : m_call(call), m_request(request), m_state(*call.ctx.pVerify) {
    // The EXAM log level makes validation strict even when the handle's range does not ask for it.
    m_validator.m_isStrict = m_state.isStrict() || call.ctx.ucLogLevel == static_cast<u8>(LogLevel::Exam);
    m_validator.m_nEndEntityType = endEntityTypeOf(request.certType);
}

int VerificationPass::run(Caches caches) {
    if (const int status =
            buildCertPath(m_call, m_request.certType, m_request.cert, m_caList, caches, Keep::AfterVerification)) {
        return status;
    }
    // The steps sit in a lambda so that each early return still reaches the cache handling below.
    const int status = [&] {
        if (const int failure = compose()) return failure;
        if (const int failure = establishTrust()) return failure;
        if (const int failure = validate()) return failure;
        // Whatever the revocation checks, so that no root of an earlier verification is handed out for this one.
        m_state.pRootCert = m_validator.getCert(0);
        return m_request.checkRevocation && m_state.nCertCheck != LARK_CHECK_NONE ? checkRevocation() : LARK_OK;
    }();
    // Only a path that the whole verification found good is kept, revocation included.
    if (status != LARK_OK) {
        // kRefetch counts as a failure here too, so a remembered path that did not hold is dropped
        // before the second pass starts.
        if (m_caList.source == CaList::Source::MemoryCache) forgetPath(m_call.ctx, m_caList);
        return status;
    }
    keepPath(m_call.ctx, m_caList, m_validator);
    keepOnDisk(m_call.ctx, m_caList);
    return LARK_OK;
}

int VerificationPass::compose() {
    if (isCrlIssuer()) {
        // The name itself, which the distribution point holds beside its text.
        const auto& names = m_state.crlIssuerNamesInProgress;
        // verifyCrlIssuer has listed the name before starting this pass, and the last one is the
        // innermost. The certificate is looked for among the gathered CA certificates.
        m_target = names.empty() ? ByteString() : findBySubject(m_caList.certs, names.back());
    } else {
        m_target = m_request.cert;
    }
    m_call.exam().print("- 인증서 경로 구축");
    if (composePath(m_target, m_caList, m_validator)) {
        m_call.exam().print(" +- 성공 ...");
        return LARK_OK;
    }
    // With cached certificates nothing is stored yet, since the directory may supply the missing
    // issuer. Only a failure with fresh ones is final.
    if (m_caList.isCached()) {
        return refetch("!! 인증서 경로 구축에 실패하였습니다.",
                       "상위 인증서를 디렉토리 서버로부터 획득하여 다시 인증서 경로를 구축합니다.....");
    }
    m_call.exam().print(" +- 실패 ...");
    return m_call.failCore(LARK_ERR_PATH_BUILD,
                           ByteString::concat({isResponder() ? "OCSP " : "", statusText(LARK_ERR_PATH_BUILD)}),
                           m_validator);
}

int VerificationPass::establishTrust() {
    m_call.exam().print("- 경로상의 최상위 인증기관 인증서 신뢰 여부 확인");
    m_call.exam().print(" +- 검증자가 지정한 신뢰하는 인증기관 인증서 목록에 있는지 확인");
    for (const ByteString& root : m_state.pTrustedCerts) m_validator.addTrustAnchor(root);
    bool isTrusted = false;
    // A nonzero return means that the anchors could not be used and ends the verification. A root
    // that is merely not among them leaves isTrusted false, and the trust lists are asked next.
    if (m_validator.trustRootCert(isTrusted) != 0) return m_call.fail(LARK_ERR_BAD_TRUSTED_ROOTS);
    m_call.exam().print(isTrusted ? "  +- 성공 ..." : "  +- 실패 ...");
    if (isTrusted) return LARK_OK;

    const int status = findTrustByCTL(m_call, m_validator.getCert(0));
    if (status == LARK_OK) {
        // A root asked earlier may have stored a failure before another one vouched; success must
        // not carry that message along.
        m_call.clearLastError();
        return LARK_OK;
    }
    // Anybody can get a path to a root of his own into the caches, under the name of a real issuer.
    if (m_caList.isCached()) return kRefetch;
    // Other statuses have their message from findTrustByCTL. LARK_ERR_UNTRUSTED_ROOT comes back
    // unstored, so it is stored below.
    if (status != LARK_ERR_UNTRUSTED_ROOT) return status;
    if (isResponder()) return m_call.fail(status, "OCSP 인증서 경로의 최상위 인증기관 인증서를 신뢰할 수 없습니다.");
    return m_call.fail(status);
}

int VerificationPass::validate() {
    m_call.exam().print("- 인증서 경로 검증");
    const bool isService = isResponder() || m_request.certType == LARK_CERT_TYPE_TIME_STAMPING;
    if (!isService) addPolicies();
    if (m_state.tVerifyTime != 0) m_validator.setValidationTime(m_state.tVerifyTime);
    // In RFC 3280 path validation, zero demands that a valid policy remain for the path.
    // Responders and time stamping services are exempt, and LARK_RANGE_POLICY_OPTIONAL lifts the
    // demand for the rest; a CRL issuer is not exempt.
    if (!isService && (m_state.nRange & LARK_RANGE_POLICY_OPTIONAL) == 0) m_validator.explicit_policy = 0;

    const auto range = isCrlIssuer() ? Validator::VerifyRange::Ca : Validator::VerifyRange::EndEntity;
    if (const int reason = m_validator.verifyCert(range)) return failValidation(reason);
    m_call.exam().print(" +- 성공 ...");
    return LARK_OK;
}

// A piece that is no identifier is left out, but still restricts the set to the others.
void VerificationPass::addPolicies() {
    std::string_view rest = m_request.policies.text();
    // One separator is chosen for the whole text: "1.2.3|1.2.4" gives two pieces, but in
    // "1.2.3|1.2.4;1.2.5" the semicolon wins and the first piece is "1.2.3|1.2.4".
    const char separator = rest.find(';') == std::string_view::npos ? '|' : ';';
    while (!rest.empty()) {
        const size_t end = rest.find(separator);
        m_validator.addUser_initial_policy(rest.substr(0, end));
        // The last piece has no separator after it; npos + 1 would wrap to 0, remove nothing and
        // loop forever.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
}

int VerificationPass::failValidation(int reason) {
    const int status = statusOf(reason);
    if (m_caList.isCached()) {
        // Tests the reason, not the status: fresh CA certificates can replace an expired CA, but
        // do nothing for an expired end entity.
        if (reason == Validator::kCaValidity) return refetch("!! 상위 인증서 중 유효기간이 만료된 인증서가 있습니다.");
        // The issuer may have changed its key.
        if (status == LARK_ERR_PATH_INVALID) return kRefetch;
    }
    m_call.exam().print(" +- 실패 ...");
    const ByteString& detail = m_validator.m_userMessage.empty() ? m_validator.errorText() : m_validator.m_userMessage;
    return m_call.failCore(status, ByteString::concat({isResponder() ? "OCSP" : "", statusText(status)}), detail);
}

// Only logs the detour; the new pass is started by whoever called run.
int VerificationPass::refetch(const char* finding, const char* action) const {
    kDetourRule.frame(m_call, {finding, action});
    return kRefetch;
}

}  // namespace Halyard
