#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "LarkApi/ApiCall.h"

namespace Halyard {

/// What one kind of server is allowed to answer, and how its failures are reported. A constant of its client.
struct HttpService {
    struct Failure {
        int status;
        const char* format;
    };

    /// Named in the message of LARK_ERR_TIMEOUT.
    const char* name;
    /// The format takes the address (%s), the port (%d) and the reason (%s).
    Failure connect;
    /// These take the reason (%s).
    Failure send;
    Failure receive;

    std::string_view lineEnd = "\r\n";
    /// A longer body is refused unread, with the status of `receive`. Its message is `tooLongFormat` with the
    /// length (%d), where there is one.
    int maxBodyLength = ByteString::kMaxLength;
    const char* tooLongFormat = nullptr;
};

struct HttpEndpoint {
    std::string host;
    int port;
    int timeoutSeconds;
    /// The address for the message of a failed connection, where it is not `host`.
    std::string shownAddress;
    /// Goes before the message of a failure to send or to receive.
    std::string messagePrefix;
};

/// One request over a connection of its own. The pieces of `request`, which the caller words, are sent one by one.
/// The reply is an object only with the status code 200 and its Content-Length: any other status (a redirect
/// included, which is not followed) or a missing status line fails with the status of `service.receive`, the code in
/// its text, and the body is not read. 0, or the status stored; `body` is then empty.
int exchangeHttp(ApiCall call, const HttpService& service, const HttpEndpoint& endpoint,
                 std::initializer_list<ByteView> request, ByteString& body);

constexpr int kDefaultHttpPort = 80;

/// The value of a Host field: the host, and the port where it is not the default (RFC 9110, 7.2).
std::string httpHostField(const std::string& host, int port);

/// A path as it goes into a request line: it starts with '/', and blanks are "%20".
std::string httpRequestTarget(std::string_view path);

}  // namespace Halyard
