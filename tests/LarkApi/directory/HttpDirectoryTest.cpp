/*
 * Runs the HTTP fetch against local servers with scripted replies and checks the bytes sent, the
 * decoded result, the status and the messages. The fixture splits each address and passes the
 * parts on to the fetch. Its one handle holds the configuration, error and log, so an error has to
 * be read before the next fetch.
 */
#include "LarkApi/directory/HttpDirectory.h"

#include <gmock/gmock.h>

#include "Util/Base64.h"
#include "Util/Pem.h"
#include "support/Api.h"
#include "support/HttpServer.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

class HttpDirectory : public testing::Test {
protected:
    // The split is checked with EXPECT because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    int fetch(const std::string& address) {
        const ApiCall call(*handle, "Export");
        DirectoryUrl url;
        EXPECT_EQ(splitDirectoryURL(call, address, url), 0);
        return fetchByHttp(call, url, der);
    }

    const Handle handle{"INFO"};
    const ByteString& crl = TestPki::caCrl();
    ByteString der;
};

TEST_F(HttpDirectory, SendsAPlainGetAndLogsThePathAsText) {
    const HttpServer server([&](const HttpRequest&) { return httpResponse(crl); });
    // Only the blank is escaped in the request; the percent signs go out unchanged. The log has to
    // show "%s%n" literally, which fails if the path is ever used as a format string.
    EXPECT_EQ(fetch(server.url("/CA 1/%s%n%s.crl")), 0);
    EXPECT_EQ(server.requests().at(0).head, "GET /CA%201/%s%n%s.crl HTTP/1.1\r\nHost: 127.0.0.1:" +
                                                std::to_string(server.port()) + "\r\nConnection: close\r\n\r\n");
    EXPECT_THAT(handle.log(), HasSubstr("] /CA 1/%s%n%s.crl (" + std::to_string(crl.size()) + ")\n    3082"));

    EXPECT_EQ(fetch(server.url("")), 0);
    EXPECT_EQ(server.requests().at(1).path, "/");
}

TEST_F(HttpDirectory, DecodesOrRefusesTheBody) {
    // A status of 0 means the body must decode to the CRL. An empty detail leaves the message
    // unchecked.
    struct Case {
        std::string path;
        ByteString reply;
        int status = 0;
        std::string detail;
    };
    const std::string absent = "찾고자 하는 데이터가 해당 위치에 존재하지 않습니다.";
    // DER, base64 and PEM bodies all give the same DER. The path's ending matters too: PEM text is
    // decoded under "/pem/a" but gives 6019 under "/a.PEM". The length limit is 67108864 (64 MiB):
    // one more is refused as too big, while the limit itself passes and fails only because the
    // connection closes early.
    const Case cases[] = {
        {"/a.crl", httpResponse(crl)},
        {"/a.b64", httpResponse(base64Encode(crl))},
        {"/pem/a", httpResponse(pemEncode(PemKind::Crl, crl))},
        {"/a.PEM", httpResponse(pemEncode(PemKind::Crl, crl)), 6019, absent},
        {"/a.crl", httpResponse(crl, "text/html", "404 Not Found"), 6013,
         "HTTP 메시지 수신을 실패하였습니다. (HTTP status 404)"},
        {"/a.crl", httpResponse(""), 6019, absent},
        {"/a %n.pem", httpResponse(crl), 6014, "잘못된 PEM 형식입니다."},
        {"/a.crl", httpResponse("Missing"), 5501},
        {"/a.crl", ByteString("HTTP/1.1 200 OK\r\n\r\n0"), 6013,
         "HTTP 메시지 수신을 실패하였습니다. (응답 메시지에서 \"content-length:\" 문자열을 찾는데 실패하였습니다.)"},
        {"/a.crl", ByteString("HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\n\r\n0"), 6013,
         "HTTP 메시지 수신을 실패하였습니다. (The received data(2000000000) is too big.)"},
        {"/a.crl", ByteString("HTTP/1.1 200 OK\r\nContent-Length: 67108865\r\n\r\n0"), 6013,
         "HTTP 메시지 수신을 실패하였습니다. (The received data(67108865) is too big.)"},
        {"/a.crl", ByteString("HTTP/1.1 200 OK\r\nContent-Length: 67108864\r\n\r\n0"), 6013,
         "HTTP 메시지 수신을 실패하였습니다. (The connection closed..)"},
        {"/a.crl", ByteString("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n0"), 6013},
    };
    for (const Case& c : cases) {
        const HttpServer server([&](const HttpRequest&) { return c.reply; });
        EXPECT_EQ(fetch(server.url(c.path)), c.status) << c.reply.text();
        if (c.status == 0) {
            EXPECT_EQ(der, crl);
        } else if (!c.detail.empty()) {
            // The expected address has one more slash before the path than the fetched one.
            EXPECT_EQ(handle.error(), "[Export] 접속 정보 : " + server.url('/' + c.path) + " - " + c.detail);
        }
    }
}

TEST_F(HttpDirectory, ReportsASilentOrAbsentServer) {
    handle.configure("[LARK_OPTION]\nTIME_OUT=1");
    // One reply stops inside the header, the other after one of two promised body bytes; both have
    // to end as a timeout.
    for (const char* start : {"HTTP/1.1 200", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n0"}) {
        const HttpServer server([&](const HttpRequest&, Connection& peer) {
            peer.send(start);
            // Keeps the connection open, since closing it would be reported as 6013 instead.
            peer.stall();
        });
        EXPECT_EQ(fetch(server.url()), 1017);
        EXPECT_EQ(handle.error(), "[Export] HTTP Server에서 응답이 없습니다. (TimeOut)");
    }

    // Nothing listens on this port, so the failure is the connect error 6011 and not the timeout.
    const std::string port = std::to_string(unusedPort());
    EXPECT_EQ(fetch("http://127.0.0.1:" + port), 6011);
    EXPECT_THAT(handle.error(), StartsWith("[Export] HTTP 디렉토리 서버(IP : 127.0.0.1, Port : " + port +
                                           ")에 접속하는데 실패하였습니다. (<socketlib> fnc=connect"));
}

}  // namespace
}  // namespace Halyard::test
