#include "LarkApi/directory/DirectoryUrl.h"

#include <algorithm>

#include "Util/Text.h"

namespace Halyard {
namespace {

constexpr std::string_view kSchemeEnd = "://";
constexpr int kHttpPort = 80;
constexpr int kLdapPort = 389;
constexpr int kMaxPort = 65535;

/// Removes and returns what stands before the first of `stops`, which stays; everything when there is none.
std::string_view takeUntil(std::string_view& text, std::string_view stops) {
    const std::string_view taken = text.substr(0, text.find_first_of(stops));
    text.remove_prefix(taken.size());
    return taken;
}

bool skip(std::string_view& text, char separator) {
    const bool present = text.starts_with(separator);
    if (present) text.remove_prefix(1);
    return present;
}

/// The number that the digits spell, or 0 when there are none or they spell no TCP port.
int portOf(std::string_view digits) {
    int port = 0;
    for (const char c : digits) {
        port = port * 10 + (c - '0');
        if (port > kMaxPort) return 0;
    }
    return port;
}

/// What a host name or a dotted address is spelt with (RFC 1123, 2.1; RFC 3986, 3.2.2 unreserved). Everything else
/// is read specially by some client: a blank or a comma splits a list of hosts, each tried with a time-out of its own,
/// a '%' is decoded (to a NUL, say), brackets and sub-delimiters are read as other syntax.
bool isHostCharacter(char c) {
    return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.' || c == '_' ||
           c == '~';
}

/// authority = [ userinfo "@" ] host [ ":" port ], port = *DIGIT (RFC 3986, 3.2). A userinfo would be read as
/// another host by one client and dropped by the next, so one is refused, as is a port with anything but digits
/// (a blank, a sign, letters after the number) and a host that is not one name or address.
const char* authorityFault(std::string_view host, std::string_view port) {
    if (host.find('@') != std::string_view::npos || port.find('@') != std::string_view::npos) {
        return "URL에 사용자 정보(userinfo)가 포함되어 있습니다.";
    }
    if (host.find(' ') != std::string_view::npos) return "URL의 호스트에 공백이 포함되어 있습니다.";
    if (!std::all_of(host.begin(), host.end(), isHostCharacter)) {
        return "URL의 호스트에 허용되지 않는 문자가 포함되어 있습니다.";
    }
    if (!std::all_of(port.begin(), port.end(), isAsciiDigit)) return "URL의 포트가 숫자가 아닙니다.";
    return nullptr;
}

}  // namespace

int splitDirectoryURL(ApiCall call, std::string_view url, DirectoryUrl& parts) {
    parts = {};
    const size_t schemeLength = url.find(kSchemeEnd);
    if (schemeLength == std::string_view::npos) return call.fail(LARK_ERR_BAD_URL);
    if (std::any_of(url.begin(), url.end(), isAsciiControl)) {
        return call.fail(LARK_ERR_BAD_URL, "URL에 제어 문자가 포함되어 있습니다.");
    }
    const std::string scheme = asciiLower(url.substr(0, schemeLength));
    const bool http = scheme == "http";
    if (!http && scheme != "ldap") {
        return call.fail(LARK_ERR_UNSUPPORTED_PROTOCOL,
                         "해당 서비스에 대해서 " + scheme + " 프로토콜은 지원하지 않습니다.");
    }

    std::string_view rest = url.substr(schemeLength + kSchemeEnd.size());
    std::string_view authority = takeUntil(rest, "/?#");
    const std::string_view host = takeUntil(authority, ":");
    const bool hasPort = skip(authority, ':');
    if (const char* fault = authorityFault(host, authority)) return call.fail(LARK_ERR_BAD_URL, fault);
    parts.scheme = http ? DirectoryUrl::Scheme::Http : DirectoryUrl::Scheme::Ldap;
    parts.host = host;
    parts.port = hasPort ? portOf(authority) : http ? kHttpPort : kLdapPort;
    // The fragment is the client's own and is never sent (RFC 3986, 3.5): not in a request line, nor in a base DN.
    rest = rest.substr(0, rest.find('#'));
    if (http) {
        parts.path = rest;
    } else if (skip(rest, '/')) {  // dn?attribute?scope?filter (RFC 4516, 2)
        parts.path = takeUntil(rest, "?");
        if (skip(rest, '?')) parts.attribute = asciiLower(takeUntil(rest, "?"));
    }
    return LARK_OK;
}

}  // namespace Halyard
