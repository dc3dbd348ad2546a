#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Halyard::platform {

struct LdapAttribute {
    /// As the server spells it, options such as ";binary" included.
    std::string name;
    std::vector<std::string> values;
};

/// In the server's order.
using LdapEntry = std::vector<LdapAttribute>;

/// An anonymous session of the system's LDAP client, which never follows a referral.
/// An `int` result is 0 or an LDAP result code (RFC 4511, 4.1.9), to which each client adds some of its own.
class LdapSession {
public:
    LdapSession() = default;
    LdapSession(const LdapSession&) = delete;
    LdapSession& operator=(const LdapSession&) = delete;
    ~LdapSession();

    /// Called once, first. The server is not contacted yet.
    bool open(const char* host, int port);
    int useVersion3();
    /// Bounds the server's work on a search, the wait for the connection and the wait for the result.
    int setTimeLimit(int seconds);

    /// A base-object search for the entry with a DN in UTF-8. `entry` is left alone when the server returns none.
    int readEntry(const char* dn, const std::vector<std::string>& attributes, std::optional<LdapEntry>& entry);

    static std::string errorText(int code);

private:
    void* m_handle = nullptr;
    int m_timeLimit = 0;
};

}  // namespace Halyard::platform
