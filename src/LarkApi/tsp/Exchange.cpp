// Asking an authority for a time-stamp: the request, its transport, and the check of the answer.

#include <utility>

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/ApiHash.h"
#include "LarkApi/CertChecks.h"
#include "LarkApi/Configuration.h"
#include "LarkApi/cms/SignedData.h"
#include "LarkApi/crypt/Generation.h"
#include "LarkApi/directory/DirectoryUrl.h"
#include "LarkApi/net/Http.h"
#include "LarkApi/tsp/TimeStamp.h"
#include "NvCrypto/NvHash.h"
#include "NvProcess/cert/PAlgorithmUtil.h"
#include "NvProcess/cms/PSignedData.h"
#include "NvProcess/tsp/PTimeStampRequest.h"
#include "NvProcess/tsp/PTimeStampResponseProcess.h"
#include "Util/Format.h"
#include "lark/tsp.h"

using namespace Halyard;

namespace {

constexpr char kNeedMessage[] = "시점 확인을 요청할 메시지를 지정해 주세요.";
constexpr char kResponseLabel[] = "TimeStampRes Message";
constexpr size_t kNonceLength = 16;

constexpr char kHeaderFormat[] =
    "POST /%s HTTP/1.0\r\nContent-Type: application/timestamp-query\r\nUser-Agent: TSAClient/1.0\r\nHost: %s\r\n"
    "Content-Length: %d\r\nConnection: Close\r\nPragma: no-cache\r\n\r\n";
// Bounds both directions: the answer's body through kAuthority, and in sendTimeStampRequest the
// sum of address, request and header allowance. With 168 set aside for the header, address and
// request together may take 6998 octets.
constexpr int kMaxMessageLength = 7166;
// Counted in place of the header's real length, because the size check runs before the header is
// formatted.
constexpr int kHeaderAllowance = 168;

constexpr HttpService kAuthority{
    .name = "TSA Server",
    .connect = {LARK_ERR_TSP_CONNECT, "시점확인 서버(IP : %s, Port : %d)에 접속하는데 실패하였습니다. (%s)"},
    .send = {LARK_ERR_TSP_SEND, "시점확인 요청 메시지를 전송하는데 실패하였습니다. (%s)"},
    .receive = {LARK_ERR_TSP_RECEIVE, "시점확인 서버의 응답 메시지를 수신하는데 실패하였습니다. (%s)"},
    .maxBodyLength = kMaxMessageLength,
    .tooLongFormat = "The recieved data(%d) is too big.",
};

// What the caller asked for, held as views and pointers into the caller's own buffers, so an Order
// must not outlive the export call that fills it. The certificate and key are read only when
// `sign` is set.
struct Order {
    ByteView data;
    // The hash code under kHashCodeMask, together with the LARK_HASH_PREHASHED flag.
    unsigned hashAlg;
    const char* policy;
    bool sign;
    const LarkBinStr* cert;
    const LarkBinStr* privateKey;
};

// Fills hashOid and pMsgImprint in `state`. The request is built from this pair, and the answer is
// later compared with the same pair.
int makeImprint(ApiCall& call, const Order& order, TimeStampRequestState& state) {
    const std::optional<int> code = toolkitHashOf(static_cast<int>(order.hashAlg & kHashCodeMask));
    // Two translations have to succeed, from the API's number to the toolkit's code and from that
    // to an OID; either failure is reported as an unsupported hash.
    if (!code || PAlgorithmUtil().code2oid(*code, state.hashOid) != 0) return call.fail(LARK_ERR_UNSUPPORTED_HASH);
    logData(call.info(), "(IN) Data", order.data);
    // The data is then the digest already and goes in as it stands; hashing it here would stamp
    // the digest of a digest.
    if (order.hashAlg & LARK_HASH_PREHASHED) {
        state.pMsgImprint = order.data;
        return LARK_OK;
    }
    NvHash hashes;
    return hashes.DigestData(*code, order.data, state.pMsgImprint) == 0 ? LARK_OK
                                                                        : call.failCore(LARK_ERR_DIGEST, hashes);
}

/// A first byte of neither 00 nor FF keeps every octet of the nonce in its INTEGER and in the magnitude that the
/// token's getters give.
int drawNonce(ApiCall& call, ByteString& nonce) {
    // A nonce that starts 00 7F would lose its 00 in DER, and one that starts FF 80 its FF,
    // leaving 15 octets of the 16. The whole nonce is drawn again, which happens for 2 of the 256
    // possible first bytes.
    do {
        if (const int status = drawRandom(call, kNonceLength, nonce)) return status;
    } while (nonce[0] == 0x00 || nonce[0] == 0xFF);
    return LARK_OK;
}

// `request` goes in as the plain time-stamp request and comes out wrapped in signed data. On
// failure the caller must not use it.
int signRequest(ApiCall& call, const Order& order, ByteString& request) {
    if (isAbsent(order.cert)) return call.badArgument("시점 확인 요청자의 서명용 인증서를 지정해 주세요.");
    if (isAbsent(order.privateKey)) return call.badArgument("시점 확인 요청자의 서명용 개인키를 지정해 주세요.");
    const ByteView cert = view(order.cert);
    logData(call.info(), "(IN) MyCert", cert);
    // Either check ends the call with its own status before the builder is given the certificate
    // and the key.
    if (const int status = checkCertKeyUsage(call, CertPurpose::Signing, cert)) return status;
    if (const int status = refuseForeignKey(call, cert, view(order.privateKey))) return status;

    PSignedData builder;
    builder.m_ucOption = PSignedData::kWrapped;
    builder.m_ucSignedAttrFlags =
        PSignedData::kTypeAndDigest | PSignedData::kSigningTime | PSignedData::kSigningCertificate;
    // The plain request has to be handed over before makeSignedData, which writes its result into
    // the same buffer.
    builder.setTobeSignedData(request);
    int hash = 0;
    // The hash of the signature is chosen for the signer's certificate and is independent of the
    // imprint's hash in order.hashAlg.
    if (const int status = chooseHash(call, cert, hash)) return status;
    if (builder.addSignerCert(cert, view(order.privateKey), hash) != 0)
        return call.failCore(LARK_ERR_BAD_CERT, builder);
    return builder.makeSignedData(request) != 0 ? call.failCore(LARK_ERR_TSP_MAKE_REQUEST, builder) : LARK_OK;
}

// Builds the request and, beside it, the state that its answer must match. The state stays local
// until the end, so a failure at any step leaves the handle with the state of its earlier request.
int makeTimeStampRequest(ApiCall& call, const Order& order, ByteString& request) {
    call.info().print("(IN) HashAlg = 0x%08X", order.hashAlg);
    if (!isAbsent(order.policy)) call.info().print("(IN) Policy = %s", order.policy);
    auto state = std::make_unique<TimeStampRequestState>();
    if (const int status = makeImprint(call, order, *state)) return status;

    PTimeStampRequest builder;
    if (builder.setMessageImprint_ByHash(state->pMsgImprint, state->hashOid) != 0)
        return call.failCore(LARK_ERR_TSP_MAKE_REQUEST, builder);
    if (!isAbsent(order.policy)) {
        if (builder.setReqPolicy(order.policy) != 0) return call.failCore(LARK_ERR_TSP_MAKE_REQUEST, builder);
        // Read back from the builder because verifyTimeStampResponse compares it octet for octet
        // with the answer's getPolicy, and so needs the library's form of the OID, not the
        // caller's.
        state->pPolicy = builder.getReqPolicy();
        // An arc that is written but cannot be read back must not switch the comparison off.
        if (state->pPolicy.empty()) state->pPolicy = order.policy;
    }
    if (const int status = drawNonce(call, state->pNonce)) return status;
    builder.setNonce(state->pNonce);
    // Asks the authority to include its certificate in the token; readToken in Token.cpp refuses a
    // token without one.
    builder.setCertReq();
    if (builder.makeTimeStampReq(request) != 0) return call.failCore(LARK_ERR_TSP_MAKE_REQUEST, builder);

    // Signing comes last, since the signature has to cover the finished request, nonce and policy
    // included.
    if (const int status = order.sign ? signRequest(call, order, request) : LARK_OK) return status;
    // The handle keeps one state only. If a second request is made before the first answer is
    // verified, that answer is compared with the second request's nonce and imprint and fails.
    call.ctx.pTimeStampRequest = std::move(state);
    return LARK_OK;
}

// A port is required even when the address is a URL.
int checkAddress(ApiCall& call, const char* address, unsigned port) {
    if (isAbsent(address)) return call.badArgument("시점 확인서버의 IP를 지정해 주세요.");
    return port == 0 ? call.badArgument("시점 확인서버의 Port를 지정해 주세요.") : LARK_OK;
}

int sendTimeStampRequest(ApiCall& call, const std::string& address, unsigned port, ByteView request,
                         ByteString& response) {
    call.info().print("(IN) IP = %s, Port = %d", foreignText(address).c_str(), static_cast<int>(port));
    logData(call.info(), "TimeStampReq Message", request);
    // The check comes before any connection is made. For an address of 12 characters, a request of
    // 6986 octets gives exactly 7166 and passes, while 6987 is refused.
    const size_t total = address.size() + request.size() + kHeaderAllowance;
    if (total > kMaxMessageLength) {
        return call.fail(LARK_ERR_BUFFER_TOO_SMALL,
                         formatText("The reqMsg is too big. (total=%zu, tpl=%zu, ip=%zu, req=%zu)", total,
                                    sizeof kHeaderFormat - 1, address.size(), request.size()));
    }

    // A plain address is used as the host, with the caller's port. Text that contains "://" is
    // split as a URL into the same struct, which starts out with those values.
    DirectoryUrl url{.host = address, .port = static_cast<u16>(port)};
    if (address.find("://") != std::string::npos) {
        if (const int status = splitDirectoryURL(call, address, url)) return status;
    }
    // The template already has the slash after POST, so +1 skips the target's first character,
    // which has to be a slash: /tsa gives "POST /tsa" and not "POST //tsa".
    const std::string header = formatText(kHeaderFormat, httpRequestTarget(url.path).c_str() + 1,
                                          httpHostField(url.host, url.port).c_str(), static_cast<int>(request.size()));
    const HttpEndpoint endpoint{
        .host = url.host, .port = url.port, .timeoutSeconds = getTimeout(call), .shownAddress = address};
    // Header and request travel as two pieces, because the request is binary and may hold zero
    // octets that text formatting would cut at.
    if (const int status = exchangeHttp(call, kAuthority, endpoint, {header, request}, response)) return status;
    logData(call.info(), kResponseLabel, response);
    return LARK_OK;
}

// Parses the answer, then looks at its status, then compares it with the kept request. The parse
// may fill `token` before the later checks have run, so callers hand it out only on LARK_OK.
int verifyTimeStampResponse(ApiCall& call, ByteView response, ByteString& token) {
    logData(call.info(), kResponseLabel, response);
    PTimeStampResponseProcess answer;
    if (const int result = answer.parseTimeStampResponse(response, &token))
        return call.failCore(tokenFailure(result, LARK_ERR_TSP_BAD_RESPONSE), answer);
    // Only status 0, granted, goes on; 1, granted with modifications, is reported as a rejection
    // like the others.
    if (answer.m_nPKIStatus != 0) {
        // The status texts are escaped and joined with the library's CR LF.
        return call.fail(LARK_ERR_TSP_REJECTED,
                         Message::escaped(formatText("시점확인 요청이 거절되었습니다. (사유[%d] : %s)",
                                                     answer.m_nPKIStatus, answer.m_bsStatusString.c_str())));
    }

    // With no request kept on the handle there is nothing to compare, and the parse and the status
    // alone decide.
    const TimeStampRequestState* asked = call.ctx.pTimeStampRequest.get();
    if (!asked) return LARK_OK;
    if (answer.getHashAlg() != asked->hashOid || answer.getHashedMsg() != asked->pMsgImprint)
        return call.fail(LARK_ERR_TSP_IMPRINT_MISMATCH);
    // RFC 3161, 2.4.2: the token's nonce is the request's INTEGER, by value and so with its sign: not another that
    // has the same octets once a sign octet is dropped.
    ASN1Integer sent;
    // A nonce that starts with 8A is sent as 00 8A and so on; an answer whose INTEGER starts with
    // 8A is a negative number and does not match.
    sent.setUnsignedValue(asked->pNonce);
    if (answer.getNonceValue() != sent.getValue()) return call.fail(LARK_ERR_NONCE_MISMATCH);
    if (!asked->pPolicy.empty() && answer.getPolicy() != asked->pPolicy) return call.fail(LARK_ERR_TSP_POLICY_MISMATCH);
    return LARK_OK;
}

}  // namespace

int LARK_TSP_MakeReqMsg(LarkApiContext* ctx, const LarkBinStr* pData, unsigned int nHashAlg, const char* pszPolicy,
                        unsigned char bSignReq, const LarkBinStr* pMyCert, const LarkBinStr* pMyPriKey,
                        LarkBinStr* pReqMsg) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(pData)) return call.badArgument(kNeedMessage);
        // Any value of bSignReq other than LARK_TSP_SIGN_REQUEST means an unsigned request, and
        // pMyCert and pMyPriKey are then not looked at.
        const Order order{view(pData), nHashAlg, pszPolicy, bSignReq == LARK_TSP_SIGN_REQUEST, pMyCert, pMyPriKey};
        ByteString request;
        if (const int status = makeTimeStampRequest(call, order, request)) return status;
        // Looked at only after the request is built, so the handle already keeps the new state
        // when this check fails.
        if (!pReqMsg) return call.badArgument("LARK_TSP_MakeReqMsg : pReqMsg");
        return call.deliver(std::move(request), pReqMsg, "pReqMsg");
    });
}

// Transport only: it neither reads nor changes the request state on the handle, and the answer is
// returned unchecked for LARK_TSP_VerifyResMsg.
int LARK_TSP_SendAndRecv(LarkApiContext* ctx, const char* pszIP, unsigned int nPort, const LarkBinStr* pReqMsg,
                         LarkBinStr* pResMsg) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (const int status = checkAddress(call, pszIP, nPort)) return status;
        if (!pReqMsg || pReqMsg->length < 0) return call.badArgument(kNeedMessage);
        if (!pResMsg) return call.nullPointer("pResMsg");
        ByteString response;
        if (const int status = sendTimeStampRequest(call, pszIP, nPort, view(pReqMsg), response)) return status;
        return call.deliver(std::move(response), pResMsg, "pResMsg");
    });
}

// Compares with the last request built on the same handle. The state is not cleared afterwards, so
// the same answer can be checked again.
int LARK_TSP_VerifyResMsg(LarkApiContext* ctx, const LarkBinStr* pResMsg, const void* /*Reserved*/,
                          LarkBinStr* pToken) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (!pResMsg || pResMsg->length < 0) return call.badArgument(kNeedMessage);
        if (!pToken) return call.nullPointer("pToken");
        ByteString token;
        if (const int status = verifyTimeStampResponse(call, view(pResMsg), token)) return status;
        return call.deliver(std::move(token), pToken, "pToken");
    });
}

// Request, exchange and check in one call, with the intermediate messages kept local. Arguments
// are checked first, so that a missing output pointer does not cost an exchange with the
// authority.
int LARK_TSP_TimeStampData(LarkApiContext* ctx, const char* pszIP, unsigned int nPort, unsigned int nHashAlg,
                           const char* pszPolicy, const LarkBinStr* pData, unsigned char bSignReq,
                           const LarkBinStr* pMyCert, const LarkBinStr* pMyPriKey, LarkBinStr* pTimeStampToken) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (const int status = checkAddress(call, pszIP, nPort)) return status;
        if (isAbsent(pData)) return call.badArgument(kNeedMessage);
        if (!pTimeStampToken) return call.nullPointer("pTimeStampToken");

        // The request kept for VerifyResMsg is replaced only once this call's own is built.
        const Order order{view(pData), nHashAlg, pszPolicy, bSignReq == LARK_TSP_SIGN_REQUEST, pMyCert, pMyPriKey};
        ByteString request, response, token;
        if (const int status = makeTimeStampRequest(call, order, request)) return status;
        if (const int status = sendTimeStampRequest(call, pszIP, nPort, request, response)) return status;
        if (const int status = verifyTimeStampResponse(call, response, token)) return status;
        return call.deliver(std::move(token), pTimeStampToken, "TimeStampToken", "(OUT) TST");
    });
}
