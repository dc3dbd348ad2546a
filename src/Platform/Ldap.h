#pragma once

#include <cstddef>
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

/// Whether no value is longer than `maxValueLength`.
inline bool fitsIn(const LdapEntry& entry, size_t maxValueLength) {
    for (const LdapAttribute& attribute : entry) {
        for (const std::string& value : attribute.values) {
            if (value.size() > maxValueLength) return false;
        }
    }
    return true;
}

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
    /// Bounds the length of the values of an entry. Where the client allows it, a longer message is refused as its
    /// length arrives, before memory is taken for it; elsewhere such an entry is refused once it is read.
    void setMaxValueLength(size_t octets) { m_maxValueLength = octets; }

    /// A base-object search for the entry with a DN in UTF-8. `entry` is left alone when the server returns none.
    /// kTooLong for a value or message longer than the bound.
    int readEntry(const char* dn, const std::vector<std::string>& attributes, std::optional<LdapEntry>& entry);

    static std::string errorText(int code);

    /// LDAP_SIZELIMIT_EXCEEDED (RFC 4511, 4.1.9), which a server gives when its answer would be too large.
    static constexpr int kTooLong = 4;

private:
    void* m_handle = nullptr;
    int m_timeLimit = 0;
    size_t m_maxValueLength = static_cast<size_t>(-1);
};

}  // namespace Halyard::platform
