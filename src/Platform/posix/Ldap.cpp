#include "Platform/Ldap.h"

#include <fcntl.h>
#define LDAP_DEPRECATED 1  // for ldap_init, which takes a host where its successor would parse a URL
#include <ldap.h>

#include <cerrno>
#include <csignal>

#include "Platform/Owned.h"
#include "Platform/posix/Interrupts.h"

namespace Halyard::platform {
namespace {

/// The client library writes to its socket with write(), so a server that hangs up would end the host program.
class PipeSignalGuard {
public:
    PipeSignalGuard() {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
    }
    PipeSignalGuard(const PipeSignalGuard&) = delete;
    PipeSignalGuard& operator=(const PipeSignalGuard&) = delete;
    ~PipeSignalGuard() {
        if (sigismember(&m_previous, SIGPIPE)) return;
        const timespec atOnce{};
        retryInterrupted([&] { return sigtimedwait(&m_pipe, nullptr, &atOnce); });
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }

private:
    sigset_t m_pipe{};
    sigset_t m_previous{};
};

LDAP* asLdap(void* handle) {
    return static_cast<LDAP*>(handle);
}

/// On a blocking socket the client library, once a message has begun, would wait for its end past any time limit.
int connectNonBlocking(LDAP* ldap) {
    int socket = -1;
    if (ldap_connect(ldap) != LDAP_SUCCESS || ldap_get_option(ldap, LDAP_OPT_DESC, &socket) != 0)
        return LDAP_SERVER_DOWN;
    return fcntl(socket, F_SETFL, O_NONBLOCK) == 0 ? LDAP_SUCCESS : LDAP_LOCAL_ERROR;
}

/// The message that carries an entry holds a little besides its values: its DN, the names and the lengths.
constexpr ber_len_t kEnvelopeLength = 64 << 10;

/// liblber refuses a longer message as soon as its length has arrived (LBER_SB_OPT_SET_MAX_INCOMING).
int limitMessages(LDAP* ldap, size_t maxValueLength) {
    Sockbuf* socket = nullptr;
    if (ldap_get_option(ldap, LDAP_OPT_SOCKBUF, static_cast<void*>(&socket)) != LDAP_OPT_SUCCESS || !socket)
        return LDAP_LOCAL_ERROR;
    ber_len_t limit = maxValueLength > static_cast<ber_len_t>(-1) - kEnvelopeLength
                          ? static_cast<ber_len_t>(-1)
                          : static_cast<ber_len_t>(maxValueLength) + kEnvelopeLength;
    return ber_sockbuf_ctrl(socket, LBER_SB_OPT_SET_MAX_INCOMING, &limit) == 1 ? LDAP_SUCCESS : LDAP_LOCAL_ERROR;
}

std::string textOf(const berval& value) {
    return {value.bv_val, value.bv_len};
}

/// Reads the attributes where they lie in the message ('m' of ber_scanf), so that each value is copied once: a copy
/// from ldap_get_values_len as well would hold a large CRL three times over.
///
/// PartialAttributeList ::= SEQUENCE OF SEQUENCE { type, vals SET OF value }    (RFC 4511, 4.5.2)
LdapEntry copyEntry(LDAP* ldap, LDAPMessage* message) {
    BerElement* position = nullptr;
    berval dn{};
    LdapEntry entry;
    if (ldap_get_dn_ber(ldap, message, &position, &dn) != LDAP_SUCCESS) return entry;
    const auto cursor = own(position, [](BerElement* element) { ber_free(element, 0); });

    ber_len_t length = 0;
    while (ber_peek_tag(position, &length) == LBER_SEQUENCE) {
        berval type{};
        if (ber_scanf(position, "{m", &type) == LBER_ERROR) break;
        LdapAttribute& attribute = entry.emplace_back(LdapAttribute{textOf(type)});
        char* end = nullptr;
        for (ber_tag_t tag = ber_first_element(position, &length, &end); tag != LBER_DEFAULT;
             tag = ber_next_element(position, &length, end)) {
            berval value{};
            if (ber_scanf(position, "m", &value) == LBER_ERROR) return entry;
            attribute.values.push_back(textOf(value));
        }
        if (ber_scanf(position, "}") == LBER_ERROR) break;
    }
    return entry;
}

}  // namespace

LdapSession::~LdapSession() {
    if (!m_handle) return;
    const PipeSignalGuard guard;
    ldap_unbind_ext(asLdap(m_handle), nullptr, nullptr);
}

bool LdapSession::open(const char* host, int port) {
    LDAP* ldap = ldap_init(host, port);
    m_handle = ldap;
    return ldap && ldap_set_option(ldap, LDAP_OPT_REFERRALS, LDAP_OPT_OFF) == 0 &&
           ldap_set_option(ldap, LDAP_OPT_RESTART, LDAP_OPT_ON) == 0;
}

int LdapSession::useVersion3() {
    const int version = LDAP_VERSION3;
    return ldap_set_option(asLdap(m_handle), LDAP_OPT_PROTOCOL_VERSION, &version);
}

int LdapSession::setTimeLimit(int seconds) {
    m_timeLimit = seconds;
    const timeval limit{.tv_sec = seconds};
    if (const int code = ldap_set_option(asLdap(m_handle), LDAP_OPT_TIMELIMIT, &seconds)) return code;
    return ldap_set_option(asLdap(m_handle), LDAP_OPT_NETWORK_TIMEOUT, &limit);
}

int LdapSession::readEntry(const char* dn, const std::vector<std::string>& attributes,
                           std::optional<LdapEntry>& entry) {
    std::vector<char*> names(attributes.size() + 1);
    for (size_t i = 0; i < attributes.size(); ++i) names[i] = const_cast<char*>(attributes[i].c_str());

    const PipeSignalGuard guard;
    LDAP* ldap = asLdap(m_handle);
    if (const int code = connectNonBlocking(ldap)) return code;
    if (const int code = limitMessages(ldap, m_maxValueLength)) return code;
    timeval limit{.tv_sec = m_timeLimit, .tv_usec = 1};
    LDAPMessage* messages = nullptr;
    const int code = ldap_search_st(ldap, dn, LDAP_SCOPE_BASE, "(objectclass=*)", names.data(), 0, &limit, &messages);
    const auto result = own(messages, ldap_msgfree);
    if (code == LDAP_SERVER_DOWN && errno == ERANGE) return kTooLong;  // what liblber says of a message too long
    if (code != LDAP_SUCCESS) return code;
    if (LDAPMessage* first = ldap_first_entry(ldap, messages)) entry = copyEntry(ldap, first);
    return entry && !fitsIn(*entry, m_maxValueLength) ? kTooLong : 0;
}

std::string LdapSession::errorText(int code) {
    return ldap_err2string(code);
}

}  // namespace Halyard::platform
