/*
 * Fetches one object by a plain GET and brings the answer to DER in place, in one buffer. The PEM
 * step comes first, chosen by the path, then the Base64 step, chosen by the first character, then
 * the check for a SEQUENCE. A body that passes them is logged and its size handed to
 * spendAnswer(); a failure returns before both.
 */
#include "LarkApi/directory/HttpDirectory.h"

#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/Configuration.h"
#include "LarkApi/StatusText.h"
#include "LarkApi/net/Http.h"
#include "Util/Base64.h"
#include "Util/Format.h"
#include "Util/Pem.h"

namespace Halyard {
namespace {

constexpr HttpService kDirectoryService{
    .name = "HTTP Server",
    .connect = {LARK_ERR_HTTP_CONNECT, "HTTP 디렉토리 서버(IP : %s, Port : %d)에 접속하는데 실패하였습니다. (%s)"},
    .send = {LARK_ERR_HTTP_SEND, "HTTP 메시지 전송을 실패하였습니다. (%s)"},
    .receive = {LARK_ERR_HTTP_RECEIVE, "HTTP 메시지 수신을 실패하였습니다. (%s)"},
};

/// The first byte of a SEQUENCE, and the first character of its Base64.
constexpr char kDerStart = 0x30;
// 0x30 is 00110000 in bits; its first six, 001100, are 12, which Base64 writes as 'M'.
constexpr char kBase64Start = 'M';

}  // namespace

int fetchByHttp(ApiCall call, const DirectoryUrl& url, ByteString& der) {
    const HttpEndpoint endpoint{
        .host = url.host,
        .port = url.port,
        .timeoutSeconds = getTimeout(call),
        .messagePrefix = formatText("접속 정보 : http://%s:%d/%s - ", foreignText(url.host).c_str(), url.port,
                                    foreignText(url.path).c_str()),
    };
    const std::string request =
        formatText("GET %s HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n\r\n", httpRequestTarget(url.path).c_str(),
                   httpHostField(url.host, url.port).c_str());
    // The constant is shared by all calls, so the limit of this one goes into a copy.
    HttpService service = kDirectoryService;
    service.maxBodyLength = getMaxAnswer(call);
    if (const int status = exchangeHttp(call, service, endpoint, {request}, der)) return status;

    const auto fail = [&](int status) { return call.fail(status, endpoint.messagePrefix + statusText(status)); };
    if (url.path.find("pem") != std::string::npos && pemDecodeAny(der, der) != 0) return fail(LARK_ERR_HTTP_BAD_PEM);
    // DER begins with 0x30, the character '0', so a body that is DER already, or became so in the
    // PEM step, passes this line unchanged.
    if (der.text().starts_with(kBase64Start) && base64Decode(der, der) != 0) return call.fail(LARK_ERR_BASE64_DECODE);
    if (!der.text().starts_with(kDerStart)) return fail(LARK_ERR_HTTP_NO_DATA);
    logData(call.info(), foreignText(url.path), der);
    spendAnswer(call.ctx, der.size());
    return LARK_OK;
}

}  // namespace Halyard
