/*
 * Runs a verification for three kinds of request: a caller's certificate, the responder behind an
 * OCSP answer, and the issuer of an indirect CRL. Each goes through verify, which makes one
 * VerificationPass and, if that asks for it, a second one without caches. The latter two can start
 * while another verification of the same handle is under way and share its VerifyState, so they
 * change that state only through scope objects that put it back on every return.
 */
#include "LarkApi/verify/Verification.h"

#include <algorithm>
#include <utility>

#include "LarkApi/Configuration.h"
#include "LarkApi/verify/ExamRule.h"
#include "LarkApi/verify/VerificationPass.h"
#include "LarkApi/verify/VerifyState.h"
#include "Util/Stopwatch.h"

namespace Halyard {
namespace {

constexpr ExamRule kVerificationRule{'=', 51};
constexpr ExamRule kResponderRule{'-', 52};
constexpr size_t kMaxCrlIssuerLevels = 4;

// `target` stays empty when not even the certificates for the path could be gathered, so it is
// read only after LARK_OK.
struct Outcome {
    int status;
    ByteString target;
};

// Calls itself at most once: a pass with Caches::Bypass never gives kRefetch, so the second result
// stands.
Outcome verify(ApiCall& call, const VerifyRequest& request, Caches caches = Caches::Use) {
    VerificationPass pass(call, request);
    const int status = pass.run(caches);
    if (status != VerificationPass::kRefetch) return {status, std::move(pass.m_target)};
    // The first attempt may have left a message, for example from an unusable trust list; it must
    // not be taken for one of the second attempt.
    call.clearLastError();
    return verify(call, request, Caches::Bypass);
}

int traceFailure(const ApiCall& call, int status) {
    // A stored message, escaped already: the line breaks of a report of several attempts are the library's.
    if (const LogLine line = call.exam())
        line.printEscaped(ByteString::concat({"- 실패 원인 : ", call.ctx.pszLastMsg}));
    return status;
}

/// Sets the time of verification to the clock for the length of a scope.
class AtTheClock {
public:
    // Zero is what VerifyState reads as the current time. The old value goes back even when the
    // verification fails, so the outer one continues with its own time.
    explicit AtTheClock(VerifyState& state) : m_state(state), m_time(std::exchange(state.tVerifyTime, 0)) {}
    AtTheClock(const AtTheClock&) = delete;
    AtTheClock& operator=(const AtTheClock&) = delete;
    ~AtTheClock() { m_state.tVerifyTime = m_time; }

private:
    VerifyState& m_state;
    const i64 m_time;
};

/// Lists a CRL issuer as under way for the length of a scope.
class InProgress {
public:
    // The two lists grow and shrink together, and scopes nest, so the last entries belong to the
    // innermost issuer. VerificationPass::compose relies on that when it takes the last name.
    InProgress(VerifyState& state, std::string_view dn, ByteView name) : m_state(state) {
        state.crlIssuersInProgress.emplace_back(dn);
        state.crlIssuerNamesInProgress.emplace_back(name);
    }
    InProgress(const InProgress&) = delete;
    InProgress& operator=(const InProgress&) = delete;
    ~InProgress() {
        m_state.crlIssuersInProgress.pop_back();
        m_state.crlIssuerNamesInProgress.pop_back();
    }

private:
    VerifyState& m_state;
};

}  // namespace

int verifyCertificateChain(ApiCall call, const VerifyRequest& request) {
    const SharedAnswerBudget answers(call.ctx);
    const Stopwatch stopwatch;
    kVerificationRule.frame(call, {"인증서 검증"});
    const int status = verify(call, request).status;
    // On hold, revoked and unknown are answers of a verification that ran to its end, so they get
    // the elapsed time and the closing rule in the log. Any other failure gets its cause instead.
    const bool isVerdict = status == LARK_OK || status == LARK_ERR_CERT_ON_HOLD || status == LARK_ERR_CERT_REVOKED ||
                           status == LARK_ERR_CERT_STATUS_UNKNOWN;
    if (!isVerdict) return traceFailure(call, status);

    const ByteString message = call.ctx.pszLastMsg;
    call.exam().print("- 인증서 검증 완료 (소요시간 : %-2.4fs)", stopwatch.seconds());
    kVerificationRule.draw(call);
    return status == LARK_OK ? LARK_OK : call.unprefixed().fail(status, Message::escaped(message));
}

int verifyAnswerSigner(ApiCall call, ByteView responder) {
    kResponderRule.frame(call, {"OCSP 서버 인증서 검증"});
    call.clearLastError();
    const AtTheClock scope(*call.ctx.pVerify);
    const VerifyRequest request{.cert = responder, .certType = LARK_CERT_TYPE_OCSP_RESPONDER};
    if (const int status = verify(call, request).status) return status;
    call.exam().print("OCSP 서버 인증서 검증 성공!!");
    kResponderRule.draw(call);
    return LARK_OK;
}

int verifyCrlIssuer(ApiCall call, ByteView issuerDn, ByteView issuerName, ByteString& issuerCert) {
    kDetourRule.frame(call, {"Indirect CRL의 발급자 인증서 검증하기"});
    ApiCall nameless = call.as(nullptr);
    std::vector<std::string>& issuers = call.ctx.pVerify->crlIssuersInProgress;
    // Issuers that vouch for each other's CRLs would otherwise recurse without end: with A and B
    // under way, a request for A is found in the list and refused. This test must come before
    // InProgress adds the name, or each issuer would find itself.
    if (issuers.size() == kMaxCrlIssuerLevels ||
        std::find(issuers.begin(), issuers.end(), issuerDn.text()) != issuers.end()) {
        return nameless.fail(LARK_ERR_BAD_CRL);
    }
    const InProgress scope(*call.ctx.pVerify, issuerDn.text(), issuerName);
    // The request carries a name where a certificate normally stands; the pass looks up the
    // certificate and leaves it in m_target.
    Outcome outcome = verify(nameless, {issuerDn, kCertTypeCrlIssuer});
    if (outcome.status == LARK_OK) issuerCert = std::move(outcome.target);
    return outcome.status;
}

}  // namespace Halyard
