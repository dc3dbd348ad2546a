/*
 * Exchanges small POSTs with a local server and checks what exchangeHttp returns and which words
 * the handle keeps as its error. The codes and printf formats come from the HttpService that the
 * caller fills in, one pair for each step: connect, send and receive. The Host field is checked on
 * its own.
 */
#include "LarkApi/net/Http.h"

#include <gmock/gmock.h>

#include "support/Api.h"
#include "support/HttpServer.h"

namespace Halyard::test {
namespace {

TEST(Http, ReportsInTheWordsOfTheService) {
    HttpService service{.name = "Echo",
                        .connect = {11, "connect %s %d %s"},
                        .send = {12, "send %s"},
                        .receive = {13, "receive %s"},
                        .maxBodyLength = 4,
                        .tooLongFormat = "long %d"};
    const Handle handle;
    const ApiCall call(*handle, "Export");
    HttpServer server([](const HttpRequest& request) { return httpResponse(request.body); });
    const HttpEndpoint endpoint{TcpServer::kHost, server.port(), 30, "alias"};
    ByteString body;
    const auto post = [&](const std::string& text) {
        const std::string head = "POST / HTTP/1.0\r\nContent-Length: " + std::to_string(text.size()) + "\r\n\r\n";
        return exchangeHttp(call, service, endpoint, {head, text}, body);
    };

    // Four octets are exactly maxBodyLength and pass. The five of "seven" fail with the code of
    // the receive step, and `body` no longer holds the earlier "four".
    EXPECT_EQ(post("four"), 0);
    EXPECT_EQ(body.text(), "four");
    EXPECT_EQ(post("seven"), 13);
    EXPECT_EQ(handle.error(), "[Export] long 5");
    EXPECT_TRUE(body.empty());
    service.tooLongFormat = nullptr;
    EXPECT_EQ(post("seven"), 13);
    EXPECT_EQ(handle.error(), "[Export] receive The received data(5) is too big.");

    // With the port closed the connect step fails, and its message names the endpoint's alias, not
    // kHost.
    server.stop();
    EXPECT_EQ(post(""), 11);
    EXPECT_THAT(handle.error(), testing::StartsWith("[Export] connect alias " + std::to_string(server.port())));
}

// RFC 9110, 7.2: the port goes into Host where it is not the scheme's default.
TEST(Http, HostCarriesAPortOtherThanTheDefault) {
    EXPECT_EQ(httpHostField("127.0.0.1", 80), "127.0.0.1");
    EXPECT_EQ(httpHostField("127.0.0.1", 8080), "127.0.0.1:8080");
    EXPECT_EQ(httpHostField("ca.example", 443), "ca.example:443");
}

}  // namespace
}  // namespace Halyard::test
