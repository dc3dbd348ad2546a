#include "Platform/Ldap.h"

#include "Platform/Owned.h"
#include "Platform/Socket.h"
#include "Platform/win32/Win32.h"

#include <winldap.h>

#include <winber.h>

#include <cstring>
#include <memory>

namespace Halyard::platform {
namespace {

LDAP* asLdap(void* handle) {
    return static_cast<LDAP*>(handle);
}

/// The narrow functions would read a DN in the machine's code page; the wide ones put UTF-8 on the wire.
std::wstring widen(std::string_view utf8) {
    const int size = chunkOf(utf8.size());
    std::wstring wide(size, 0);
    wide.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), size));
    return wide;
}

/// The values of one attribute as the client gives them, counted against the budget; nothing once it ran out.
using Values = std::unique_ptr<berval*, decltype(&ldap_value_free_len)>;

/// Counts the entry against the budget before anything is copied, so that one of very many small values is refused
/// with nothing copied but the client's own; nothing when it does not fit.
std::optional<LdapEntry> copyEntry(LDAP* ldap, LDAPMessage* message, AnswerBudget& budget) {
    BerElement* position = nullptr;
    auto name = own(ldap_first_attributeA(ldap, message, &position), ldap_memfreeA);
    const auto cursor = own(position, [](BerElement* element) { ber_free(element, 0); });

    std::vector<std::pair<std::string, Values>> found;
    for (; name; name.reset(ldap_next_attributeA(ldap, message, position))) {
        Values values(ldap_get_values_lenA(ldap, message, name.get()), ldap_value_free_len);
        if (!budget.take(std::strlen(name.get()))) return std::nullopt;
        for (ULONG i = 0; values && values.get()[i]; ++i) {
            if (!budget.take(values.get()[i]->bv_len)) return std::nullopt;
        }
        found.emplace_back(name.get(), std::move(values));
    }
    LdapEntry entry;
    entry.reserve(found.size());
    for (const auto& [type, values] : found) {
        LdapAttribute& attribute = entry.emplace_back(LdapAttribute{type});
        attribute.values.reserve(values ? ldap_count_values_len(values.get()) : 0);
        for (ULONG i = 0; values && values.get()[i]; ++i) {
            const berval& value = *values.get()[i];
            attribute.values.emplace_back(value.bv_val, value.bv_val + value.bv_len);
        }
    }
    return entry;
}

/// The octets of the URIs of a SearchResultReference (RFC 4511, 4.5.3), which is never followed but counts.
size_t referenceLength(LDAP* ldap, LDAPMessage* message) {
    PCHAR* uris = nullptr;
    if (ldap_parse_referenceA(ldap, message, &uris) != LDAP_SUCCESS || !uris) return 0;
    const auto owned = own(uris, ldap_value_freeA);
    size_t length = 0;
    for (PCHAR* uri = uris; *uri; ++uri) length += std::strlen(*uri) + AnswerBudget::kItemCost;
    return length;
}

int setOption(void* handle, int option, ULONG value) {
    // Without a handle the library would set the option of every session of the process.
    if (!handle) return LDAP_SUCCESS;
    return static_cast<int>(ldap_set_optionW(asLdap(handle), option, &value));
}

}  // namespace

LdapSession::~LdapSession() {
    if (m_handle) ldap_unbind(asLdap(m_handle));
}

bool LdapSession::open(const char* host, int port) {
    // The client library would read the numeric forms that a resolver takes; only dotted decimal is an address. A
    // host of another form reaches nothing: the session is left without a handle, and its search fails as one whose
    // server cannot be reached, as on every other system.
    const Socket::HostForm form = Socket::hostForm(host);
    if (form != Socket::HostForm::Name && form != Socket::HostForm::Ipv4) return true;
    LDAP* ldap = ldap_initA(const_cast<char*>(host), port);
    m_handle = ldap;
    return ldap && ldap_set_optionW(ldap, LDAP_OPT_REFERRALS, LDAP_OPT_OFF) == LDAP_SUCCESS;
}

int LdapSession::useVersion3() {
    return setOption(m_handle, LDAP_OPT_PROTOCOL_VERSION, LDAP_VERSION3);
}

int LdapSession::setTimeLimit(int seconds) {
    m_timeLimit = seconds;
    return setOption(m_handle, LDAP_OPT_TIMELIMIT, seconds);
}

int LdapSession::readEntry(const char* dn, const std::vector<std::string>& attributes,
                           std::optional<LdapEntry>& entry) {
    std::vector<std::wstring> wideNames(attributes.size());
    std::vector<wchar_t*> names(attributes.size() + 1);
    for (size_t i = 0; i < attributes.size(); ++i) {
        wideNames[i] = widen(attributes[i]);
        names[i] = wideNames[i].data();
    }

    const Deadline deadline = Deadline::after(m_timeLimit);
    LDAP* ldap = asLdap(m_handle);
    if (!ldap) return LDAP_SERVER_DOWN;
    std::optional<l_timeval> left = deadline.leftAs<l_timeval>();
    if (!left) return LDAP_TIMEOUT;
    if (const ULONG code = ldap_connect(ldap, &*left)) return static_cast<int>(code);
    if (!(left = deadline.leftAs<l_timeval>())) return LDAP_TIMEOUT;
    ULONG id = 0;
    // The server's time limit is what is left of the deadline in whole seconds, rounded up (RFC 4511, 4.5.1.5).
    const ULONG seconds = static_cast<ULONG>(left->tv_sec + (left->tv_usec > 0 ? 1 : 0));
    if (const ULONG code = ldap_search_extW(ldap, widen(dn).data(), LDAP_SCOPE_BASE, widen("(objectclass=*)").data(),
                                            names.data(), 0, nullptr, nullptr, seconds, 0, &id)) {
        return static_cast<int>(code);
    }
    AnswerBudget budget(m_maxValueLength);
    while ((left = deadline.leftAs<l_timeval>())) {
        LDAPMessage* message = nullptr;
        const ULONG type = ldap_result(ldap, id, LDAP_MSG_ONE, &*left, &message);
        const auto owned = own(message, ldap_msgfree);
        if (type == 0) return LDAP_TIMEOUT;
        if (type == static_cast<ULONG>(-1)) {
            // Some clients leave no error code behind when the server closes the connection mid-answer.
            const ULONG code = LdapGetLastError();
            return code != LDAP_SUCCESS ? static_cast<int>(code) : static_cast<int>(LDAP_SERVER_DOWN);
        }
        if (type == LDAP_RES_SEARCH_ENTRY) {
            std::optional<LdapEntry> copied = copyEntry(ldap, message, budget);
            if (!copied || !fitsIn(*copied, m_maxValueLength)) return kTooLong;
            // A base search has one entry at most (RFC 4511, 4.5.1.2); any other is counted and dropped.
            if (!entry) entry = std::move(copied);
        }
        if (type == LDAP_RES_REFERRAL && !budget.take(referenceLength(ldap, message))) return kTooLong;
        if (type == LDAP_RES_SEARCH_RESULT) {
            ULONG code = LDAP_OTHER;
            if (ldap_parse_resultW(ldap, message, &code, nullptr, nullptr, nullptr, nullptr, FALSE) != LDAP_SUCCESS) {
                return LDAP_OTHER;
            }
            return static_cast<int>(code);
        }
    }
    return LDAP_TIMEOUT;
}

std::string LdapSession::errorText(int code) {
    const char* text = ldap_err2stringA(code);
    return text ? text : "";
}

}  // namespace Halyard::platform
