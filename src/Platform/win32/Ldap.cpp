#include "Platform/Ldap.h"

#include "Platform/Owned.h"
#include "Platform/win32/Win32.h"

#include <winldap.h>

#include <winber.h>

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

std::vector<std::string> copyValues(LDAP* ldap, LDAPMessage* message, char* name) {
    const auto values = own(ldap_get_values_lenA(ldap, message, name), ldap_value_free_len);
    std::vector<std::string> copies;
    for (ULONG i = 0; values && values.get()[i]; ++i) {
        const berval& value = *values.get()[i];
        copies.emplace_back(value.bv_val, value.bv_val + value.bv_len);
    }
    return copies;
}

LdapEntry copyEntry(LDAP* ldap, LDAPMessage* message) {
    BerElement* position = nullptr;
    auto name = own(ldap_first_attributeA(ldap, message, &position), ldap_memfreeA);
    const auto cursor = own(position, [](BerElement* element) { ber_free(element, 0); });

    LdapEntry entry;
    for (; name; name.reset(ldap_next_attributeA(ldap, message, position))) {
        entry.push_back({name.get(), copyValues(ldap, message, name.get())});
    }
    return entry;
}

int setOption(void* handle, int option, ULONG value) {
    return static_cast<int>(ldap_set_optionW(asLdap(handle), option, &value));
}

}  // namespace

LdapSession::~LdapSession() {
    if (m_handle) ldap_unbind(asLdap(m_handle));
}

bool LdapSession::open(const char* host, int port) {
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

    LDAP* ldap = asLdap(m_handle);
    l_timeval limit{.tv_sec = m_timeLimit, .tv_usec = 1};
    if (const ULONG code = ldap_connect(ldap, &limit)) return static_cast<int>(code);
    LDAPMessage* messages = nullptr;
    const ULONG code = ldap_search_stW(ldap, widen(dn).data(), LDAP_SCOPE_BASE, widen("(objectclass=*)").data(),
                                       names.data(), 0, &limit, &messages);
    const auto result = own(messages, ldap_msgfree);
    if (code != LDAP_SUCCESS) return static_cast<int>(code);
    if (LDAPMessage* first = ldap_first_entry(ldap, messages)) entry = copyEntry(ldap, first);
    return entry && !fitsIn(*entry, m_maxValueLength) ? kTooLong : 0;
}

std::string LdapSession::errorText(int code) {
    const char* text = ldap_err2stringA(code);
    return text ? text : "";
}

}  // namespace Halyard::platform
