/*
 * Asks the identity-verification service one question over HTTP and passes its reply on to be
 * proved. askIVS loads the settings, builds the XML request, posts it and has the reply parsed,
 * and the first step with a nonzero status ends the exchange. The nonce made for the request stays
 * with askIVS until the reply is parsed, because the reply has to echo it. The certificate URL
 * serves twice: for the key that encrypts the identification number, and for the certificate that
 * the reply's signer must match.
 */
#include "LarkApi/identity/IvsExchange.h"

#include "LarkApi/Configuration.h"
#include "LarkApi/identity/IvsCertificates.h"
#include "LarkApi/identity/IvsResponse.h"
#include "LarkApi/net/Http.h"
#include "NvCrypto/AlgorithmCodes.h"
#include "NvCrypto/NvRandom.h"
#include "NvProcess/keys/PPublicKey.h"
#include "Platform/Clock.h"
#include "Util/Base64.h"
#include "Util/Deployment.h"
#include "Util/Format.h"
#include "Util/UDatePlus.h"
#include "Util/UProfile.h"

namespace Halyard {
namespace {

constexpr int kNonceLength = 20;
// Limits the XML body alone, the HTTP header not counted: 7167 bytes still pass, 7168 do not.
constexpr size_t kMaxRequestLength = 7167;
constexpr int kDefaultPort = 8080;

constexpr HttpService kService{
    .name = "IVS",
    .connect = {LARK_ERR_IVS_CONNECT, "통합검증서버(IP : %s, Port : %d)에 접속하는데 실패하였습니다. (%s)"},
    .send = {LARK_ERR_IVS_SEND, "통합검증서버에 요청 메시지 전송을 실패하였습니다. (%s)"},
    .receive = {LARK_ERR_IVS_RECEIVE, "통합검증서버에서 응답 메시지를 받는데 실패하였습니다. (%s)"},
    .lineEnd = "\n",
    .maxBodyLength = 7166,
    .tooLongFormat = "The recived data(%d) is too big.",
};

// The empty line before the closing delimiter ends the header, and the body is appended right
// after it, so it must stay. The line breaks of the literal are plain "\n", the same as
// kService.lineEnd.
constexpr char kHeaderFormat[] = R"(POST /IVSReq HTTP/1.0
Content-Type: application/IVS-query
User-Agent: IVSClient/1.0
Host: %s
Port: %d
Content-Length: %zu
Connection: Close
Pragma: no-cache

)";

// Takes six texts in this order: date, nonce, requester's certificate, message type, certificate
// in question, person info. The last one has no line break after it, so it must either be empty or
// bring its own.
constexpr char kRequestFormat[] = R"(<?xml version="1.0"?>
<!DOCTYPE IVS SYSTEM "./config/ivs.dtd">
<IVS>
<MessageHeader Header="Request">
<HeaderInfo>
<GenerateDate>%s</GenerateDate>
<Nonce>%s</Nonce>
<RequestCert>%s</RequestCert>
</HeaderInfo>
</MessageHeader>
<MessageType Type="%s">
<RequestInfo>
<Destination>%s</Destination>
%s</RequestInfo>
</MessageType>
</IVS>)";

/// Not well-formed XML, but byte for byte what the service expects.
constexpr char kPersonInfoFormat[] = R"(<PersonInfo>
<EncryptedData Type = "http://www.w3.org/2001/04/xmlenc#Element xmlns="http://www.w3.org/2001/04/xmlenc#">
<EncryptedMethod Algorithm = "http://www.w3.org/2001/04/xmlenc##rsa-1_5"/>
<CipherData>
<CipherValue>%s</CipherValue>
</CipherData>
</EncryptedData>
</EncryptedMethod Algorithm>
</PersonInfo>
)";

// The values that hold when there is no configuration file; host, port and certUrl also hold for a
// key that the file leaves out.
struct IvsSettings {
    std::string host = deployment::kIvsHost;
    int port = kDefaultPort;
    std::string certUrl = deployment::kIvsCertUrl;
    int timeoutSeconds = kDefaultTimeoutSeconds;
};

/// `file` keeps what was read, or nothing.
IvsSettings loadIVSSettings(const char* configPath, UProfile& file) {
    constexpr size_t kValueSize = 4096;
    constexpr size_t kMaxAddressLength = 511;
    IvsSettings settings;
    // A missing path or a file that cannot be loaded is no error here: the exchange then goes to
    // the deployment's service.
    if (isAbsent(configPath) || file.load(configPath) != 0) {
        file = {};
        return settings;
    }

    // An empty value leaves the default in place, and a longer one is cut to 511 characters
    // without an error.
    const auto readAddress = [&](const char* key, std::string& address) {
        const std::string value = file.value("IVS", key, kValueSize);
        if (!value.empty()) address = value.substr(0, kMaxAddressLength);
    };
    readAddress("IP", settings.host);
    readAddress("SVR_KM_CERT_URL", settings.certUrl);
    // A PORT that is missing, is no number or is 0 ends up as 0 here, which keeps 8080.
    if (const int port = leadingInt(file.value("IVS", "PORT")).value_or(0)) settings.port = port;
    settings.timeoutSeconds = timeoutOf(file);
    return settings;
}

// Encrypts the identification number with the public key of the service's key-management
// certificate, so that it never enters the request as plain text. The certificate may come from
// the cache.
int buildPersonInfo(ApiCall& call, ByteView idn, const std::string& certUrl, std::string& personInfo) {
    ByteString cert;
    if (const int status = fetchIVSCerts(call, certUrl, IvsCert::KeyManagement, Caches::Use, cert)) return status;
    PPublicKey key;
    ByteString ciphertext;
    if (key.encryptWithCert(cert, idn, ciphertext) != 0) return call.failCore(LARK_ERR_ENCRYPT, key);
    personInfo = formatText(kPersonInfoFormat, base64Encode(ciphertext).c_str());
    return LARK_OK;
}

int buildIVSRequest(ApiCall& call, const IvsQuery& query, const std::string& certUrl, ByteString& nonce,
                    std::string& request) {
    const std::string date = localTimeText(platform::now(), "%Y%m%d%H%M%S");
    NvRandom generator;
    ByteString random;
    if (generator.GenerateRandom(alg::kRandom, kNonceLength, random) != 0)
        return call.failCore(LARK_ERR_RANDOM, generator);
    // The Base64 text, not the random bytes, is what the caller keeps, since the reply's echo is
    // compared as text. 20 bytes give 28 characters.
    nonce = base64Encode(random);

    std::string personInfo;
    // Without an identification number personInfo stays empty, and no certificate is fetched to
    // build the request.
    if (query.isIdentityCheck()) {
        if (const int status = buildPersonInfo(call, query.idn, certUrl, personInfo)) return status;
    }
    request = formatText(kRequestFormat, date.c_str(), nonce.c_str(), base64Encode(query.requesterCert).c_str(),
                         query.messageType(), base64Encode(query.cert).c_str(), personInfo.c_str());
    // The length is known only now, as it depends on both certificates and the ciphertext.
    return request.size() <= kMaxRequestLength ? LARK_OK : call.fail(LARK_ERR_BUFFER_TOO_SMALL);
}

int postIVSRequest(ApiCall& call, const IvsSettings& settings, const std::string& request, ByteString& response) {
    // Content-Length counts the body only, so it has to be taken from `request` before the two are
    // joined.
    const std::string header =
        formatText(kHeaderFormat, httpHostField(settings.host, settings.port).c_str(), settings.port, request.size());
    const HttpEndpoint endpoint{settings.host, settings.port, settings.timeoutSeconds, {}, {}};
    return exchangeHttp(call, kService, endpoint, {header + request}, response);
}

}  // namespace

int askIVS(ApiCall& call, const char* configPath, const IvsQuery& query) {
    UProfile file;
    const IvsSettings settings = loadIVSSettings(configPath, file);
    // Every fetch of the exchange, the directory's certificates of the service included, follows the file alone.
    const NetworkSettingsOf ownSettings(call.ctx, file);
    call.info().print("IVS IP = %s, Port = %d", foreignText(settings.host).c_str(), settings.port);
    call.info().print("IVS Cert URL = %s", foreignText(settings.certUrl).c_str());
    call.info().print("IVS Timeout = %d", settings.timeoutSeconds);

    ByteString nonce;
    std::string request;
    if (const int status = buildIVSRequest(call, query, settings.certUrl, nonce, request)) return status;
    ByteString response;
    if (const int status = postIVSRequest(call, settings, request, response)) return status;
    return parseIVSResponse(call, query, nonce, settings.certUrl, response);
}

}  // namespace Halyard
