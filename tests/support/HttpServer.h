#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "support/TcpServer.h"

namespace Halyard::test {

struct HttpRequest {
    std::string method;
    std::string path;
    /// The request line and the header lines as they were sent, with the blank line.
    std::string head;
    ByteString body;
};

/// A complete response with a Content-Length.
ByteString httpResponse(ByteView body, std::string_view contentType = "application/octet-stream",
                        std::string_view status = "200 OK");

/// Answers one request a connection on a free loopback port.
class HttpServer {
public:
    /// Gives the raw bytes to send, usually an httpResponse. A part of one makes the server close early.
    using Handler = std::function<ByteString(const HttpRequest&)>;
    /// Answers on the connection itself, to stall or to trickle.
    using Script = std::function<void(const HttpRequest&, Connection&)>;

    explicit HttpServer(Handler handler);
    explicit HttpServer(Script script);

    int port() const { return m_server.port(); }
    std::string url(std::string_view path = "/") const;
    /// The requests received so far.
    std::vector<HttpRequest> requests() const;
    void stop() { m_server.stop(); }

private:
    void serve(Connection& connection);

    Script m_script;
    mutable std::mutex m_mutex;
    std::vector<HttpRequest> m_requests;
    TcpServer m_server;  // last, since its thread uses the other members
};

}  // namespace Halyard::test
