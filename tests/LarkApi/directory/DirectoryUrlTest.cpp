#include "LarkApi/directory/DirectoryUrl.h"

#include <gmock/gmock.h>

#include "Util/Format.h"
#include "lark/directory.h"
#include "support/Api.h"
#include "support/HttpServer.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

std::string describe(const DirectoryUrl& url) {
    return formatText("%d|%s|%d|%s|%s", static_cast<int>(url.scheme), url.host.c_str(), url.port, url.path.c_str(),
                      url.attribute.c_str());
}

TEST(DirectoryUrl, Splits) {
    const std::pair<const char*, const char*> cases[] = {
        {"LDAP://Host:636/cn=CA1,c=KR?cACertificate", "2|Host|636|cn=CA1,c=KR|cacertificate"},
        {"ldap://h/cn=홍 길동%20?CRL;Binary?base?(a=b)", "2|h|389|cn=홍 길동%20|crl;binary"},
        {"ldap://h/cn=a:b", "2|h|389|cn=a:b|"},
        {"ldap://h", "2|h|389||"},
        {"ldap:///??base", "2||389||"},
        {"http://h/ca.crl?from=http://x:1/", "1|h|80|/ca.crl?from=http://x:1/|"},
        {"Http://h:8080", "1|h|8080||"},
        {"http://h:8080x/", "1|h|8080|/|"},
        {"http://h:/a", "1|h|0|/a|"},
        {"http://h:65535", "1|h|65535||"},
        {"http://h:65536/a", "1|h|0|/a|"},
        {"ldap://h: 389/c=KR", "2|h|0|c=KR|"},
    };
    const Handle handle;
    DirectoryUrl url;
    for (const auto& [text, parts] : cases) {
        EXPECT_EQ(splitDirectoryURL({*handle, "Export"}, text, url), 0) << text;
        EXPECT_EQ(describe(url), parts);
    }
}

TEST(DirectoryUrl, RefusesOtherSchemesAndInjectedLines) {
    using namespace std::string_view_literals;
    const Handle handle;
    DirectoryUrl url{.host = "stale"};
    for (const std::string_view text :
         {"http://h/ HTTP/1.1\r\nHost: inner\r\n\r\nPOST /admin"sv, "http://h\nX: y/"sv, "ldap://h/cn=a\0,c=KR"sv,
          "http://h/\t"sv, "http://h/\x7F"sv, ""sv, "http:/h"sv}) {
        EXPECT_EQ(splitDirectoryURL({*handle, nullptr}, text, url), 6000) << text;
        EXPECT_EQ(describe(url), "0||0||");
    }
    EXPECT_EQ(handle.error(), "URL에서 \"://\"를 찾을 수 없습니다.");
    EXPECT_EQ(splitDirectoryURL({*handle, "Export"}, "HTTPS://h/", url), 6001);
    EXPECT_EQ(handle.error(), "[Export] 해당 서비스에 대해서 https 프로토콜은 지원하지 않습니다.");
}

// Read with its blanks and signs and then cut to 16 bits, each unusable port but the last two would reach the server.
TEST(DirectoryUrl, APortIsItsLeadingDigitsAndAnythingElseReachesNoServer) {
    const TcpServer server([](Connection& client) {
        client.receiveUntil("\r\n\r\n");
        client.send(httpResponse(TestPki::caCrl()));
    });
    const std::string port = std::to_string(server.port());
    const std::string reaching[] = {port, port + "abc", "000" + port};
    const auto cutToPort = [&](int wraps) { return std::to_string(server.port() + 0x10000 * wraps); };
    const std::string unusable[] = {cutToPort(-1), " " + port, "+" + port, cutToPort(1), cutToPort(1000), "", "abc"};

    const Handle handle;
    Out data;
    for (const std::string& text : reaching) {
        const std::string url = "http://127.0.0.1:" + text + "/ca.crl";
        EXPECT_EQ(LARK_DIRX_GetDataByURL(handle, LARK_DATA_CRL, url.c_str(), data), LARK_OK) << url << handle.error();
        EXPECT_EQ(data, TestPki::caCrl());
    }
    ASSERT_EQ(server.connections(), 3);
    for (const std::string& text : unusable) {
        for (const char* scheme : {"http", "ldap"}) {
            const std::string url = scheme + ("://127.0.0.1:" + text + "/c=KR");
            const bool isHttp = scheme == std::string_view("http");
            EXPECT_EQ(LARK_DIRX_GetDataByURL(handle, LARK_DATA_CRL, url.c_str(), data), isHttp ? 6011 : 6002) << url;
            EXPECT_THAT(handle.error(), isHttp ? testing::EndsWith("(IP : 127.0.0.1, Port : 0)에 접속하는데 "
                                                                   "실패하였습니다. (<socketlib> fnc=connect,port=0)")
                                               : testing::EndsWith("LDAP 함수 ldap_init 실패"));
        }
    }
    EXPECT_EQ(server.connections(), 3);
}

}  // namespace
}  // namespace Halyard::test
