/*
 * Asks an OCSP responder about one certificate and turns the answer into a status.
 * checkRevocationByOCSP splits the URL, builds a request, sends it over HTTP and checks the reply.
 * The Question ties the two halves together: makeOCSPRequest stores the nonce and the certificate
 * ID in it, and checkOCSPResponse demands both back. The reply's verdict counts only after its
 * responder, nonce, certificate ID and dates have passed.
 */
#include "LarkApi/revocation/OcspCheck.h"

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/CertChecks.h"
#include "LarkApi/Configuration.h"
#include "LarkApi/directory/DirectoryUrl.h"
#include "LarkApi/net/Http.h"
#include "LarkApi/revocation/CrlCheck.h"
#include "NvCrypto/AlgorithmCodes.h"
#include "NvCrypto/NvRandom.h"
#include "NvProcess/cert/PAlgorithmUtil.h"
#include "NvProcess/revocation/PCertListProcess.h"
#include "NvProcess/revocation/POCSPResProcess.h"
#include "Platform/Clock.h"
#include "Util/Format.h"
#include "Util/Text.h"
#include "Util/UDatePlus.h"

namespace Halyard {
namespace {

constexpr int kNonceLength = 8;
// verdictOf names this reason itself, so a change to the table of reasonNameOf does not reach its
// message.
constexpr int kPrivilegeWithdrawn = 9;
/// How far a responder's clock may run ahead of ours before its thisUpdate is refused, in seconds.
constexpr i64 kOcspClockAllowance = 5 * 60;

// A reply may have up to 1048576 bytes. With no tooLongFormat set, a longer one is reported
// through the format of `receive`. The connect format has to keep the order address, port, reason.
constexpr HttpService kResponder{
    .name = "OCSP Server",
    .connect = {LARK_ERR_OCSP_CONNECT, "OCSP 서버(IP : %s, Port : %d)에 접속하는데 실패하였습니다. (%s)"},
    .send = {LARK_ERR_OCSP_SEND, "OCSP 요청 메시지 전송을 실패하였습니다. (%s)"},
    .receive = {LARK_ERR_OCSP_RECEIVE, "OCSP 응답 메시지를 받는데 실패하였습니다. (%s)"},
    .maxBodyLength = 1 << 20,
};

/// A request, and what its answer has to repeat.
struct Question {
    ByteString der;
    ByteString nonce;
    OcspCertId certId;
};

// Without an issuer certificate the target is added from the certificate alone, and the chosen
// hash plays no part in it. Otherwise the hash goes in as an OID.
int addTarget(ApiCall& call, POCSPReq& request, const IssuedCert& subject, int hash) {
    int code = 0;
    if (subject.issuerCert.empty()) {
        code = request.addTargetCertByCert(subject.cert);
    } else {
        PAlgorithmUtil algorithms;
        ByteString oid;
        if (algorithms.code2oid(hash, oid) != 0) return call.failCore(LARK_ERR_OCSP_MAKE_REQUEST, algorithms);
        code = request.addTargetCertByCert(subject.issuerCert, subject.cert, oid.c_str());
    }
    return code == 0 ? LARK_OK : call.failCore(LARK_ERR_OCSP_MAKE_REQUEST, request);
}

int makeOCSPRequest(ApiCall& call, const IssuedCert& subject, const OcspRequester& requester, Question& question) {
    POCSPReq request;
    // The requester's certificate alone decides whether the request is signed; a key without one
    // is not used.
    const bool isSigned = !requester.cert.empty();
    if (isSigned && request.setRequestorCert(requester.cert) != 0)
        return call.failCore(LARK_ERR_OCSP_MAKE_REQUEST, request);
    // One hash serves both the certificate ID and, in a signed request, the signature.
    int hash = 0;
    if (const int status = chooseHash(call, subject.cert, hash)) return status;
    if (const int status = addTarget(call, request, subject, hash)) return status;
    // Can be read only once addTarget has succeeded. findAnswer later compares it with the ID in
    // each SingleResponse.
    question.certId = request.lastTarget();

    NvRandom random;
    if (random.GenerateRandom(alg::kRandom, kNonceLength, question.nonce) != 0)
        return call.failCore(LARK_ERR_RANDOM, random);
    // The nonce and the response type have to be set before the request is encoded below, or the
    // bytes sent would lack them while the check of the reply still expects the nonce.
    request.setNonce(question.nonce);
    request.addAcceptableResponseType(oid::kOcspBasic);
    const int code = isSigned ? request.makeSigOcspReq(requester.key, requester.cert, {}, question.der, hash)
                              : request.makeOcspReq(question.der);
    return code == 0 ? LARK_OK : call.failCore(LARK_ERR_OCSP_MAKE_REQUEST, request);
}

/// RFC 6960, appendix A.1.
int sendOCSPRequest(const ApiCall& call, const DirectoryUrl& url, ByteView request, ByteString& response) {
    // HTTP/1.0 keeps a server from answering with a Transfer-Encoding, which receiveHttpHead
    // refuses. Content-Length counts the request without this header: for the path "ocsp" and 100
    // bytes, the lines are "POST /ocsp HTTP/1.0" and "Content-Length: 100".
    const std::string header =
        formatText("POST %s HTTP/1.0\r\nContent-Type: application/ocsp-request\r\nContent-Length: %d\r\n\r\n",
                   httpRequestTarget(url.path).c_str(), static_cast<int>(request.size()));
    const HttpEndpoint endpoint{url.host, url.port, getTimeout(call), {}, {}};
    // Header and request are joined so that they go out in one Send. The joined string is a
    // temporary that lives until exchangeHttp returns, so the view of it stays valid.
    return exchangeHttp(call, kResponder, endpoint, {ByteString::concat({header, request})}, response);
}

// Takes the responseStatus of a refused request. 0 does not get here, because checkOCSPResponse
// goes on with it, and 4 has no meaning in RFC 6960 and falls to the default.
const char* refusalOf(int responseStatus) {
    switch (responseStatus) {
        case 1: return "잘못된 요청 메시지 형식(malformedRequest)";
        case 2: return "OCSP 서버 내부 에러(internalError)";
        case 3: return "다음에 다시 요청 요망(tryLater)";
        case 5: return "요청메시지에 서명 요망(sigRequired)";
        case 6: return "인가된 사용자가 아님(unauthorized)";
        default: return "알수없음(Unknown status)";
    }
}

// Any status that is neither good nor unknown counts as revoked. A reason without a name, such as
// 7, is shown as "unspecified".
int verdictOf(ApiCall& call, const SingleResInfo& answer) {
    if (answer.bsCertStatus == SingleResInfo::kGood) return LARK_OK;
    if (answer.bsCertStatus == SingleResInfo::kUnknown) return call.fail(LARK_ERR_CERT_STATUS_UNKNOWN);
    const int reason = answer.nRevocationReason;
    if (reason == kCertificateHold) return call.fail(LARK_ERR_CERT_ON_HOLD);
    const char* name = reason == kPrivilegeWithdrawn ? "privilegeWithdrawn" : reasonNameOf(reason);
    return call.fail(LARK_ERR_CERT_REVOKED,
                     formatText("폐지된 인증서입니다. (폐지 사유 : %s)", *name ? name : "unspecified"));
}

/// RFC 6960, 3.2: an answer tells the status only from its thisUpdate until its nextUpdate, if it gives one. An answer
/// that echoes our nonce was made now, whatever time the verification is set to, so it is judged by the clock.
int checkCurrency(ApiCall& call, const SingleResInfo& answer) {
    const i64 now = platform::now();
    // A tNextUpdate of 0 means that none was given. The two tests below would let some reversed
    // periods through: with now 10000, thisUpdate 10200 and nextUpdate 10100, the end is not yet
    // past and the start is within the allowance.
    if (answer.tNextUpdate != 0 && answer.tNextUpdate < answer.tThisUpdate) {
        return call.failCore(
            LARK_ERR_OCSP_BAD_RESPONSE,
            formatText("The nextUpdate(%s) of the SingleResponse is earlier than its thisUpdate(%s).",
                       localTimeText(answer.tNextUpdate).c_str(), localTimeText(answer.tThisUpdate).c_str()));
    }
    if (answer.tNextUpdate != 0 && answer.tNextUpdate < now) {
        return call.failCore(LARK_ERR_OCSP_BAD_RESPONSE,
                             formatText("The nextUpdate(%s) of the SingleResponse is earlier than now(%s).",
                                        localTimeText(answer.tNextUpdate).c_str(), localTimeText(now).c_str()));
    }
    // With now 10000, a thisUpdate of 10300 still passes and 10301 does not. The allowance holds
    // for this end alone; nextUpdate gets none.
    if (answer.tThisUpdate > now + kOcspClockAllowance) {
        return call.failCore(LARK_ERR_OCSP_BAD_RESPONSE,
                             formatText("The thisUpdate(%s) of the SingleResponse is later than now(%s).",
                                        localTimeText(answer.tThisUpdate).c_str(), localTimeText(now).c_str()));
    }
    return LARK_OK;
}

// Dates are left out, so two answers that differ in their times alone still agree.
bool saysTheSame(const SingleResInfo& one, const SingleResInfo& other) {
    return one.bsCertStatus == other.bsCertStatus && one.nRevocationReason == other.nRevocationReason;
}

/// The SingleResponse about the certificate asked for; null when there is none. Of two that disagree neither can be
/// believed, and each of them must be current.
int findAnswer(ApiCall& call, const POCSPResProcess& response, const OcspCertId& certId, const SingleResInfo*& answer) {
    // Null with LARK_OK means that no answer concerns this certificate. Otherwise the pointer
    // leads into `response`, which has to stay alive and unchanged while it is used.
    answer = nullptr;
    for (const SingleResInfo& single : response.m_stSingleRes) {
        // Answers about other certificates are passed over before their dates are checked, so an
        // outdated one among them does no harm.
        if (single.certId != certId) continue;
        if (answer && !saysTheSame(*answer, single)) {
            return call.fail(LARK_ERR_OCSP_BAD_RESPONSE,
                             "The OCSP response gives the certificate two statuses that disagree.");
        }
        if (const int status = checkCurrency(call, single)) return status;
        // Comparing with the latest match is enough, as it has already agreed with those before
        // it.
        answer = &single;
    }
    return LARK_OK;
}

int checkOCSPResponse(ApiCall& call, ByteView der, const IssuedCert& subject, const Question& question,
                      ByteString& responderCert) {
    POCSPResProcess response;
    if (response.parseOcspResponse(der) != 0) return call.failCore(LARK_ERR_OCSP_BAD_RESPONSE, response);
    // Comes before the checks of responder and nonce, since a refusal carries no signed answer
    // that they could examine.
    if (response.m_nResponseStatus != 0) {
        return call.fail(LARK_ERR_OCSP_REJECTED, formatText("OCSP요청이 다음 사유로 거절 되었습니다. (사유 : %s)",
                                                            refusalOf(response.m_nResponseStatus)));
    }
    bool byIssuer = false;
    if (response.checkResponder(subject.issuerCert, byIssuer) != 0) {
        return call.failCore(LARK_ERR_OCSP_BAD_RESPONSE, response);
    }
    // The match has to be exact, so a reply to an earlier request fails here. checkCurrency builds
    // on this when it judges by the clock.
    if (response.m_bsNonce != question.nonce) return call.fail(LARK_ERR_NONCE_MISMATCH);
    if (response.m_stSingleRes.empty()) {
        return call.fail(LARK_ERR_OCSP_BAD_RESPONSE,
                         "OCSP 응답메시지에서 폐지 여부 확인 요청에 대한 정보를 확인할 수 없습니다.");
    }
    // The nonce alone is no proof: a relay can put it into a question about another certificate.
    const SingleResInfo* answer = nullptr;
    if (const int status = findAnswer(call, response, question.certId, answer)) return status;
    if (!answer) return call.fail(LARK_ERR_NONCE_MISMATCH);
    // The issuer's own key is vouched for by the path already.
    if (!byIssuer) responderCert = response.getResponderCert();
    // `responderCert` is set by now if another than the issuer answered, so the caller gets it
    // with a revoked verdict too. When the issuer answered itself, it is left as it was.
    return verdictOf(call, *answer);
}

}  // namespace

int checkRevocationByOCSP(ApiCall call, ByteView url, const IssuedCert& subject, const OcspRequester& requester,
                          ByteString& responderCert) {
    ApiCall step = call.unprefixed();
    DirectoryUrl responder;
    if (const int status = splitDirectoryURL(step, url.text(), responder)) return status;
    call.info().print("(IN) OCSP Url = %s", foreignText(url.text()).c_str());

    // Has to last until the reply is checked, because the nonce and the ID to compare with are
    // kept here.
    Question question;
    if (const int status = makeOCSPRequest(step, subject, requester, question)) return status;
    logData(call.info(), " OCSP Request", question.der);
    ByteString response;
    if (const int status = sendOCSPRequest(step, responder, question.der, response)) return status;
    logData(call.info(), " OCSP Response", response);
    return checkOCSPResponse(step, response, subject, question, responderCert);
}

}  // namespace Halyard
