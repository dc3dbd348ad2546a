#include "LarkApi/directory/DirectoryUrl.h"

#include <gtest/gtest.h>

#include "Util/Format.h"
#include "support/Api.h"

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
        {"http://h:70000x/", "1|h|70000|/|"},
        {"http://h:/a", "1|h|0|/a|"},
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

}  // namespace
}  // namespace Halyard::test
