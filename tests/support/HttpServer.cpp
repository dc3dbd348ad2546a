/*
 * Serves one request per connection: serve reads the head and then the body, records the request
 * and lets the script answer. A Handler is wrapped into a Script that sends its bytes.
 */
#include "support/HttpServer.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace Halyard::test {
namespace {

size_t contentLength(std::string head) {
    // The line feed ties the match to the start of a line, so "X-Content-Length:" is not taken for
    // it. Without the field the length is 0 and no body is read.
    constexpr std::string_view kField = "\ncontent-length:";
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<u8>(c)));
    const size_t at = head.find(kField);
    return at == std::string::npos ? 0 : std::strtoul(&head[at + kField.size()], nullptr, 10);
}

}  // namespace

ByteString httpResponse(ByteView body, std::string_view contentType, std::string_view status) {
    return ByteString::concat({"HTTP/1.1 ", status, "\r\nContent-Type: ", contentType,
                               "\r\nContent-Length: ", std::to_string(body.size()), "\r\n\r\n", body});
}

HttpServer::HttpServer(Handler handler)
    : HttpServer([handler = std::move(handler)](const HttpRequest& request, Connection& connection) {
          connection.send(handler(request));
      }) {}

HttpServer::HttpServer(Script script)
    : m_script(std::move(script)), m_server([this](Connection& connection) { serve(connection); }) {}

std::string HttpServer::url(std::string_view path) const {
    return std::string("http://") + TcpServer::kHost + ':' + std::to_string(port()) + std::string(path);
}

std::vector<HttpRequest> HttpServer::requests() const {
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

void HttpServer::serve(Connection& connection) {
    HttpRequest request;
    request.head = connection.receiveUntil("\r\n\r\n").text();
    std::istringstream(request.head) >> request.method >> request.path;
    request.body = connection.receive(contentLength(request.head));
    {
        // Recorded before the answer, so a client that has its response finds the request in
        // requests(). The lock ends before the script, which may stall.
        const std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
    }
    m_script(request, connection);
}

}  // namespace Halyard::test
