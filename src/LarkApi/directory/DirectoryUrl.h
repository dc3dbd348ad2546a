#pragma once

#include <string>
#include <string_view>

#include "LarkApi/ApiCall.h"

namespace Halyard {

/// The parts of scheme://host[:port][/rest], as they were written: nothing is percent-decoded.
struct DirectoryUrl {
    enum class Scheme { None = 0, Http = 1, Ldap = 2 };

    Scheme scheme = Scheme::None;
    std::string host;
    /// The scheme's default when the URL has no ':'; 0 when nothing follows it or the digits spell more than 65535.
    int port = 0;
    /// For HTTP the path with its '/' and its query; for LDAP the DN, in CP949. Empty when the URL ends at the port.
    std::string path;
    /// LDAP only, in lower case; empty when the URL names none.
    std::string attribute;
    /// LDAP only: a base in UTF-8 that was built from a Name (ldapDnOf), which then takes the place of `path`.
    std::string baseDn;
};

/// 0, LARK_ERR_BAD_URL or LARK_ERR_UNSUPPORTED_PROTOCOL; a failure leaves `parts` empty. URLs come from certificates
/// that are not verified yet and end up in request lines, so one with a control character is refused, as is an
/// authority with a userinfo, a port with anything but digits, or a host that is not one name or address: anything
/// but letters, digits, '-', '.', '_' and '~' (a blank, a comma, a '%') (RFC 3986, 3.2). Nothing is connected to for
/// any of them. A fragment is dropped here, the one place every URL passes, so that none is ever sent (RFC 3986, 3.5).
int splitDirectoryURL(ApiCall call, std::string_view url, DirectoryUrl& parts);

}  // namespace Halyard
