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

/// What is left of the bound on the answer of one search. Every value, attribute and search reference that arrives
/// counts its octets and kItemCost more, which is about what holding a small one costs, so that a server cannot make
/// the answer large with many small ones; the allowance is the room of the names and lengths around the values, so
/// that one value of the bound's length still fits. Where the client lets every octet of the connection be counted
/// (whatever message, of whatever ID), the octets count there, against a bound of the same size, and each value and
/// attribute kept counts kItemCost here.
class AnswerBudget {
public:
    static constexpr size_t kItemCost = 64;
    static constexpr size_t kAllowance = 64 << 10;

    explicit AnswerBudget(size_t maxLength)
        : m_left(maxLength > static_cast<size_t>(-1) - kAllowance ? static_cast<size_t>(-1) : maxLength + kAllowance) {}

    /// False, and nothing left, once the answer would grow past its bound.
    bool take(size_t octets) {
        if (octets >= m_left || m_left - octets < kItemCost) {
            m_left = 0;
            return false;
        }
        m_left -= octets + kItemCost;
        return true;
    }
    size_t left() const { return m_left; }

private:
    size_t m_left;
};

/// An anonymous session of the system's LDAP client, which never follows a referral.
/// An `int` result is 0 or an LDAP result code (RFC 4511, 4.1.9), to which each client adds some of its own.
class LdapSession {
public:
    LdapSession() = default;
    LdapSession(const LdapSession&) = delete;
    LdapSession& operator=(const LdapSession&) = delete;
    ~LdapSession();

    /// Called once, first. The server is not contacted yet. The host is one name or address: a caller refuses
    /// anything else (a list, a percent-encoding) before it comes here.
    bool open(const char* host, int port);
    int useVersion3();
    /// Bounds the server's work on a search, and readEntry as a whole: connecting (to every address of the host in
    /// turn), asking and every message of the answer share one deadline.
    int setTimeLimit(int seconds);
    /// Bounds the answer of a search: no value may be longer, and all that arrives counts against it as AnswerBudget
    /// says. Where the client allows it, every octet that arrives counts as well, whatever message of whatever ID it
    /// belongs to, and a message longer than what is left is refused as its length arrives, before memory is taken
    /// for it; elsewhere such an entry is refused once it is read.
    void setMaxValueLength(size_t octets) { m_maxValueLength = octets; }

    /// A base-object search for the entry with a DN in UTF-8. The first entry that arrives is taken and the rest of
    /// the answer is not read. `entry` is left alone when the server returns none. kTooLong for a value or message
    /// longer than the bound, or an answer that grows past it.
    int readEntry(const char* dn, const std::vector<std::string>& attributes, std::optional<LdapEntry>& entry);

    static std::string errorText(int code);

    /// LDAP_SIZELIMIT_EXCEEDED (RFC 4511, 4.1.9), which a server gives when its answer would be too large.
    static constexpr int kTooLong = 4;

private:
    void* m_handle = nullptr;
    std::string m_host;
    int m_port = 0;
    int m_timeLimit = 0;
    size_t m_maxValueLength = static_cast<size_t>(-1);
};

}  // namespace Halyard::platform
