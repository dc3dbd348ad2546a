/*
 * Runs one HTTP exchange over a TCP connection of its own, and builds the strings that a request
 * line and a Host field need. exchangeHttp connects, sends the caller's pieces in order, reads the
 * head and then the body; the first step that fails ends the exchange. Statuses, message formats
 * and the size limit come from the HttpService, so the flow itself is the same for each kind of
 * server.
 */
#include "LarkApi/net/Http.h"

#include "LarkApi/net/CTCPComm.h"
#include "Util/Format.h"

namespace Halyard {

int exchangeHttp(ApiCall call, const HttpService& service, const HttpEndpoint& endpoint,
                 std::initializer_list<ByteView> request, ByteString& body) {
    body.clear();
    CTCPComm client(call, endpoint.timeoutSeconds);
    const auto fail = [&](const HttpService::Failure& failure, const std::string& reason) {
        return call.fail(failure.status, endpoint.messagePrefix + formatText(failure.format, reason.c_str()));
    };

    if (client.Connect(endpoint.host, endpoint.port) != 0) {
        const std::string& address = endpoint.shownAddress.empty() ? endpoint.host : endpoint.shownAddress;
        return call.fail(service.connect.status, formatText(service.connect.format, foreignText(address).c_str(),
                                                            endpoint.port, client.errorText().c_str()));
    }
    for (const ByteView piece : request) {
        if (client.Send(piece) != 0) return fail(service.send, client.errorText());
    }

    CTCPComm::HttpHead head;
    int result = client.receiveHttpHead(service.lineEnd, head);
    // Only a 200 carries the object asked for: a redirect is not followed, and no other answer is read as one.
    if (result == 0 && head.statusCode != CTCPComm::kHttpOk)
        return fail(service.receive, formatText("HTTP status %03d", head.statusCode));
    const int length = head.contentLength;
    if (length > service.maxBodyLength) {
        if (service.tooLongFormat) return call.fail(service.receive.status, formatText(service.tooLongFormat, length));
        return fail(service.receive, formatText("The received data(%d) is too big.", length));
    }
    if (result == 0) result = client.Recv(length, body);
    // A time-out in the head or in the body ends up here. Time that runs out while connecting or
    // sending is told with the status of that step instead.
    if (result == CTCPComm::kTimedOut)
        return call.fail(LARK_ERR_TIMEOUT, formatText(msg::kTimeoutFormat, service.name));
    return result == 0 ? LARK_OK : fail(service.receive, client.errorText());
}

std::string httpHostField(const std::string& host, int port) {
    return port == kDefaultHttpPort ? host : host + ':' + std::to_string(port);
}

// Blanks alone are escaped: "ca/list 1.crl" becomes "/ca/list%201.crl", and an empty path becomes
// "/".
std::string httpRequestTarget(std::string_view path) {
    std::string target = path.starts_with('/') ? "" : "/";
    for (const char& c : path) target += c == ' ' ? "%20" : std::string_view(&c, 1);
    return target;
}

}  // namespace Halyard
