#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Halyard {

/// "cn=Name,ou=B,ou=A,o=Org,c=KR" as "/C=KR/O=Org/OU=A/OU=B/CN=Name"; none for a value that is too long, or more than
/// 20 units. Verifiers rebuild this text to check a signature, so its oddities are part of the format.
std::optional<std::string> toSlashDN(std::string_view dnText);

}  // namespace Halyard
