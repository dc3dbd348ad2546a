#pragma once

#include <vector>

#include "LarkApi/directory/DirectoryUrl.h"

namespace Halyard {

/// The attributes that hold published objects (RFC 4523, 4), spelt as they are asked for.
namespace ldap_attribute {
inline constexpr char kCaCertificate[] = "cacertificate";
inline constexpr char kUserCertificate[] = "usercertificate";
inline constexpr char kCrl[] = "certificaterevocationlist";
inline constexpr char kArl[] = "authorityrevocationlist";
inline constexpr char kDeltaCrl[] = "deltaRevocationList";
inline constexpr char kTrustList[] = "certificatetrustlist";
}  // namespace ldap_attribute

/// Reads one attribute of the entry `url.path`, whatever scheme and attribute the URL names. Empty values, "NULL" and
/// PEM texts are skipped; the others come in the server's order. For kCrl an entry without a CRL gives its ARL.
/// 0, with at least one value, or one of LARK_ERR_LDAP_*, with none.
int fetchByLdap(ApiCall call, const DirectoryUrl& url, const std::string& attribute, std::vector<ByteString>& values);

}  // namespace Halyard
