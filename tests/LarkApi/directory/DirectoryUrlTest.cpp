/*
 * Checks how an address is split into scheme, host, port, path and attribute, and that a malformed
 * one never leads to a connection. The first two tests call the splitter directly and compare all
 * five fields at once. The other two go through the public API with a local server that counts its
 * connections, so a refused or unreachable address is proved by the count as well as by the
 * status.
 */
#include "LarkApi/directory/DirectoryUrl.h"

#include <gmock/gmock.h>

#include "Util/Format.h"
#include "lark/directory.h"
#include "support/Api.h"
#include "support/HostForms.h"
#include "support/HttpServer.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

// Joins the five fields with bars, so one string comparison covers them all and an empty field
// still shows. A cleared result reads "0||0||".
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
        {"http://h?q", "1|h|80|?q|"},
        {"http://h:/a", "1|h|0|/a|"},
        {"http://h:65535", "1|h|65535||"},
        {"http://h:65536/a", "1|h|0|/a|"},
        {"ldap://h:389/cn=a@b,c=KR", "2|h|389|cn=a@b,c=KR|"},
        {"http://h/x.crl#frag", "1|h|80|/x.crl|"},
        {"http://h/x.crl?q#f?g", "1|h|80|/x.crl?q|"},
        {"http://h:81#/a", "1|h|81||"},
        {"ldap://h/cn=x#frag", "2|h|389|cn=x|"},
        {"ldap://h/cn=x?cACertificate#?crl", "2|h|389|cn=x|cacertificate"},
        {"ldap://Host-1.example_x~/c=KR", "2|Host-1.example_x~|389|c=KR|"},
    };
    const Handle handle;
    // Reused for every case, so each split has to overwrite what the previous one left, such as
    // the attribute of the first case.
    DirectoryUrl url;
    for (const auto& [text, parts] : cases) {
        EXPECT_EQ(splitDirectoryURL({*handle, "Export"}, text, url), 0) << text;
        EXPECT_EQ(describe(url), parts);
    }
}

TEST(DirectoryUrl, RefusesOtherSchemesAndInjectedLines) {
    using namespace std::string_view_literals;
    const Handle handle;
    // Starts with a host already set, so the first refusal shows that a failed split clears the
    // fields.
    DirectoryUrl url{.host = "stale"};
    for (const std::string_view text :
         {"http://h/ HTTP/1.1\r\nHost: inner\r\n\r\nPOST /admin"sv, "http://h\nX: y/"sv, "ldap://h/cn=a\0,c=KR"sv,
          "http://h/\t"sv, "http://h/\x7F"sv, "http://u@h/"sv, "http://h:80@k/"sv, "ldap://h:389@k:389/c=KR"sv,
          "http://h:8080x/"sv, "ldap://h: 389/c=KR"sv, "ldap://h:3 89/c=KR"sv, "ldap://h:-1/c=KR"sv,
          "ldap://h:389:390/c=KR"sv, "ldap://a b/c=KR"sv, "ldap://a :389/c=KR"sv, ""sv, "http:/h"sv}) {
        EXPECT_EQ(splitDirectoryURL({*handle, nullptr}, text, url), 6000) << text;
        EXPECT_EQ(describe(url), "0||0||");
    }
    // This is the message for the last input, "http:/h", so an input that lacks "://" has to stay
    // at the end of the list. It has no bracketed prefix because the calls passed no function
    // name.
    EXPECT_EQ(handle.error(), "URL에서 \"://\"를 찾을 수 없습니다.");
    EXPECT_EQ(splitDirectoryURL({*handle, "Export"}, "HTTPS://h/", url), 6001);
    EXPECT_EQ(handle.error(), "[Export] 해당 서비스에 대해서 https 프로토콜은 지원하지 않습니다.");
}

// A port that is not all digits, a userinfo and a blank in the host are refused before any connection: read as the
// leading digits, cut to 16 bits, or as a list of hosts, each would reach the server. Which server a userinfo names
// differs between clients (RFC 3986, 3.2.1), so the address after it is never one that is tried.
TEST(DirectoryUrl, OnlyAnAuthorityOfHostAndDigitsReachesAServer) {
    const TcpServer server([](Connection& client) {
        client.receiveUntil("\r\n\r\n");
        client.send(httpResponse(TestPki::caCrl()));
    });
    const std::string host = TcpServer::kHost;
    const std::string port = std::to_string(server.port());
    // Adds multiples of 65536, which leaves the low 16 bits alone. For port 50000, one wrap gives
    // 115536 and minus one gives -15536; cut to 16 bits, both would be 50000 again.
    const auto cutToPort = [&](int wraps) { return std::to_string(server.port() + 0x10000 * wraps); };
    // Leading zeros are still digits and do not change the value, so both forms reach the server.
    const std::string reaching[] = {port, "000" + port};
    // These are well formed but come out as port 0, so they fail on connecting rather than as a
    // bad URL.
    const std::string unreachable[] = {cutToPort(1), cutToPort(1000), ""};
    const std::string refused[] = {cutToPort(-1),
                                   " " + port,
                                   "+" + port,
                                   port + "abc",
                                   "abc",
                                   port + "@10.0.0.1:80",
                                   port + "@10.0.0.1",
                                   port + " " + host + ":" + port,
                                   port + ":" + port};

    const Handle handle;
    Out data;
    for (const std::string& text : reaching) {
        const std::string url = "http://" + host + ":" + text + "/ca.crl";
        EXPECT_EQ(LARK_DIRX_GetDataByURL(handle, LARK_DATA_CRL, url.c_str(), data), LARK_OK) << url << handle.error();
        EXPECT_EQ(data, TestPki::caCrl());
    }
    // The baseline for the final count: one connection for each reaching form. The test stops here
    // if it is off, as the later count would then prove nothing.
    ASSERT_EQ(server.connections(), 2);
    for (const char* scheme : {"http", "ldap"}) {
        const bool isHttp = scheme == std::string_view("http");
        for (const std::string& text : unreachable) {
            // The parentheses make the right side a std::string first; adding the literal directly
            // to the scheme would be adding two pointers.
            const std::string url = scheme + ("://" + host + ":" + text + "/c=KR");
            // With port 0, http gets as far as connecting, while ldap already fails at
            // initialisation.
            EXPECT_EQ(LARK_DIRX_GetDataByURL(handle, LARK_DATA_CRL, url.c_str(), data), isHttp ? 6011 : 6002) << url;
            EXPECT_THAT(handle.error(), isHttp ? testing::EndsWith("(IP : 127.0.0.1, Port : 0)에 접속하는데 "
                                                                   "실패하였습니다. (<socketlib> fnc=connect,port=0)")
                                               : testing::EndsWith("LDAP 함수 ldap_init 실패"));
        }
        for (const std::string& text : refused) {
            const std::string url = scheme + ("://" + host + ":" + text + "/c=KR");
            EXPECT_EQ(LARK_DIRX_GetDataByURL(handle, LARK_DATA_CRL, url.c_str(), data), LARK_ERR_BAD_URL) << url;
        }
        // The second host in this list carries the listening port, so a client that tried the
        // hosts in turn would reach the server.
        const std::string listed = scheme + ("://" + host + " " + host + ":" + port + "/c=KR");
        EXPECT_EQ(LARK_DIRX_GetDataByURL(handle, LARK_DATA_CRL, listed.c_str(), data), LARK_ERR_BAD_URL);
        EXPECT_THAT(handle.error(), testing::HasSubstr("호스트에 공백"));
    }
    // Still the two from the reaching forms, so nothing in the loop above connected.
    EXPECT_EQ(server.connections(), 2);
}

// RFC 3986 (3.2.2) reads a host as an IPv4 address only in dotted decimal; the other forms that a resolver reads as
// numbers (octal, hexadecimal, fewer parts, one number) are registered names here, and reach nothing.
TEST(DirectoryUrl, OnlyADottedDecimalHostIsAnAddress) {
    const TcpServer server([](Connection& client) {
        client.receiveUntil("\r\n\r\n");
        client.send(httpResponse(TestPki::caCrl()));
    });
    const std::string port = std::to_string(server.port());
    const Handle handle;
    Out data;
    for (const char* host : kOtherNumericHosts) {
        for (const char* scheme : {"http", "ldap"}) {
            const std::string url = scheme + ("://" + (host + (":" + port)) + "/c=KR");
            // Unlike port 0 in the test above, the port is valid here, so ldap passes
            // initialisation and fails only at the search.
            EXPECT_EQ(LARK_DIRX_GetDataByURL(handle, LARK_DATA_CRL, url.c_str(), data),
                      scheme == std::string_view("http") ? LARK_ERR_HTTP_CONNECT : LARK_ERR_LDAP_SEARCH)
                << url;
        }
    }
    // Has to come before the request below, which adds a connection of its own.
    EXPECT_EQ(server.connections(), 0);
    // The control: the same server and port answer a dotted decimal host, so the zero above comes
    // from the host forms and not from a dead server.
    const std::string url = "http://" + std::string(TcpServer::kHost) + ":" + port + "/ca.crl";
    EXPECT_EQ(LARK_DIRX_GetDataByURL(handle, LARK_DATA_CRL, url.c_str(), data), LARK_OK) << handle.error();
    EXPECT_EQ(server.connections(), 1);
}

}  // namespace
}  // namespace Halyard::test
