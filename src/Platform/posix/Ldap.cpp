#include "Platform/Ldap.h"

#include <ldap.h>
#include <openldap.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "Platform/Owned.h"
#include "Platform/Socket.h"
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

/// What is left of the bound on the octets that arrive on a connection, every message of every kind and message ID
/// included: the client library drops a message of another ID, or an intermediate response, without handing it over,
/// so only a layer under it sees them all.
struct WireBudget {
    size_t left;
    bool spent = false;
};

/// liblber compares the whole length of a message's contents with the limit once it has read the first octets of a
/// message, which may include some of the contents: those are allowed for, and the layer refuses every octet past
/// what is left all the same.
int limitMessages(Sockbuf* socket, const WireBudget& budget) {
    constexpr size_t kFirstRead = 64;
    const size_t left = std::min<size_t>(budget.left, static_cast<ber_len_t>(-1) - kFirstRead);
    ber_len_t limit = left + kFirstRead;
    return ber_sockbuf_ctrl(socket, LBER_SB_OPT_SET_MAX_INCOMING, &limit);
}

/// A layer of the connection's Sockbuf above the client library's own, which counts what it reads against the
/// WireBudget and refuses to read once that is spent. It keeps the limit of one message (LBER_SB_OPT_SET_MAX_INCOMING)
/// at what is left, so that liblber refuses a longer message as soon as its length has arrived, before memory is taken
/// for it. That limit is never 0, which liblber reads as "no limit", and no read is ever asked for past what is left.
ber_slen_t readCounted(Sockbuf_IO_Desc* layer, void* buffer, ber_len_t length) {
    WireBudget& budget = *static_cast<WireBudget*>(layer->sbiod_pvt);
    if (budget.left == 0) {
        // The answer may have ended exactly here: only an octet that has arrived past the bound spends it.
        char past = 0;
        const ber_slen_t count = LBER_SBIOD_READ_NEXT(layer, &past, 1);
        if (count <= 0) return count;
        budget.spent = true;
        errno = ERANGE;
        return -1;
    }
    // In pieces, so that the read-ahead layer under this one never grows its buffer to a whole message.
    constexpr ber_len_t kPiece = 16 << 10;
    const ber_slen_t count = LBER_SBIOD_READ_NEXT(layer, buffer, std::min<ber_len_t>({length, budget.left, kPiece}));
    if (count <= 0) return count;
    budget.left -= static_cast<size_t>(count);
    limitMessages(layer->sbiod_sb, budget);
    return count;
}

int setUpCounted(Sockbuf_IO_Desc* layer, void* budget) {
    layer->sbiod_pvt = budget;
    return 0;
}

int removeCounted(Sockbuf_IO_Desc*) {
    return 0;
}

int controlCounted(Sockbuf_IO_Desc* layer, int option, void* argument) {
    return LBER_SBIOD_CTRL_NEXT(layer, option, argument);
}

ber_slen_t writeThrough(Sockbuf_IO_Desc* layer, void* buffer, ber_len_t length) {
    return LBER_SBIOD_WRITE_NEXT(layer, buffer, length);
}

int closeNothing(Sockbuf_IO_Desc*) {
    return 0;
}

Sockbuf_IO countedLayer{setUpCounted, removeCounted, controlCounted, readCounted, writeThrough, closeNothing};

int countMessages(LDAP* ldap, WireBudget& budget) {
    Sockbuf* socket = nullptr;
    if (ldap_get_option(ldap, LDAP_OPT_SOCKBUF, static_cast<void*>(&socket)) != LDAP_OPT_SUCCESS || !socket)
        return LDAP_LOCAL_ERROR;
    if (limitMessages(socket, budget) != 1) return LDAP_LOCAL_ERROR;
    return ber_sockbuf_add_io(socket, &countedLayer, LBER_SBIOD_LEVEL_APPLICATION, &budget) == 0 ? LDAP_SUCCESS
                                                                                                 : LDAP_LOCAL_ERROR;
}

/// Connects to the first address of the host that accepts, all of them under the one deadline, and hands the
/// connection to the client library, which so never reads the host itself (it would split it at blanks and commas,
/// percent-decode it and try every address with a time-out of its own). The socket is non-blocking: on a blocking
/// one the client library, once a message has begun, would wait for its end past any time limit.
int connectWithin(const std::string& host, int port, Deadline deadline, LDAP*& ldap) {
    std::vector<Ipv4Address> addresses;
    if (Socket::startUp() != 0 || Socket::resolveAll(host.c_str(), addresses) != 0) return LDAP_SERVER_DOWN;
    Socket socket;
    if (socket.connectToAny(addresses, static_cast<u16>(port), deadline) != 0) {
        return deadline.left() > 0 ? LDAP_SERVER_DOWN : LDAP_TIMEOUT;
    }
    if (ldap_init_fd(static_cast<ber_socket_t>(socket.handle()), LDAP_PROTO_TCP, nullptr, &ldap) != LDAP_SUCCESS)
        return LDAP_LOCAL_ERROR;
    socket.release();
    return LDAP_SUCCESS;
}

/// Version 3, no referral followed, and waits that a signal interrupts taken up again.
int setUp(LDAP* ldap) {
    const int version = LDAP_VERSION3;
    const bool done = ldap_set_option(ldap, LDAP_OPT_PROTOCOL_VERSION, &version) == LDAP_OPT_SUCCESS &&
                      ldap_set_option(ldap, LDAP_OPT_REFERRALS, LDAP_OPT_OFF) == LDAP_OPT_SUCCESS &&
                      ldap_set_option(ldap, LDAP_OPT_RESTART, LDAP_OPT_ON) == LDAP_OPT_SUCCESS;
    return done ? LDAP_SUCCESS : LDAP_LOCAL_ERROR;
}

/// The code of a failed ldap_result.
int failureOf(LDAP* ldap, const WireBudget& wire) {
    int code = LDAP_OTHER;
    ldap_get_option(ldap, LDAP_OPT_RESULT_CODE, &code);
    // liblber refuses a message longer than what is left with ERANGE, as the layer does once nothing is left.
    return wire.spent || (code == LDAP_SERVER_DOWN && errno == ERANGE) ? LdapSession::kTooLong : code;
}

std::string textOf(const berval& value) {
    return {value.bv_val, value.bv_len};
}

/// Where the attributes of an entry lie in its message.
struct EntryPlaces {
    struct Attribute {
        berval type;
        size_t firstValue;
    };
    std::vector<Attribute> attributes;
    std::vector<berval> values;
};

/// Finds the attributes where they lie in the message ('m' of ber_scanf), counting each against the budget as it is
/// found, so that an entry of very many small values is refused before anything is copied. Their octets have been
/// counted as they arrived, so each counts only what holding it costs beyond them (AnswerBudget::kItemCost). The
/// places take less than that. False when the budget ran out.
///
/// PartialAttributeList ::= SEQUENCE OF SEQUENCE { type, vals SET OF value }    (RFC 4511, 4.5.2)
bool locateEntry(LDAP* ldap, LDAPMessage* message, AnswerBudget& budget, EntryPlaces& places) {
    BerElement* position = nullptr;
    berval dn{};
    if (ldap_get_dn_ber(ldap, message, &position, &dn) != LDAP_SUCCESS) return true;
    const auto cursor = own(position, [](BerElement* element) { ber_free(element, 0); });

    ber_len_t length = 0;
    while (ber_peek_tag(position, &length) == LBER_SEQUENCE) {
        berval type{};
        if (ber_scanf(position, "{m", &type) == LBER_ERROR) break;
        if (!budget.take(0)) return false;
        places.attributes.push_back({type, places.values.size()});
        char* end = nullptr;
        for (ber_tag_t tag = ber_first_element(position, &length, &end); tag != LBER_DEFAULT;
             tag = ber_next_element(position, &length, end)) {
            berval value{};
            if (ber_scanf(position, "m", &value) == LBER_ERROR) return true;
            if (!budget.take(0)) return false;
            places.values.push_back(value);
        }
        if (ber_scanf(position, "}") == LBER_ERROR) break;
    }
    return true;
}

/// Copies each value once: a copy from ldap_get_values_len as well would hold a large CRL three times over. Nothing
/// when the entry does not fit in the budget.
std::optional<LdapEntry> copyEntry(LDAP* ldap, LDAPMessage* message, AnswerBudget& budget) {
    EntryPlaces places;
    if (!locateEntry(ldap, message, budget, places)) return std::nullopt;
    LdapEntry entry;
    entry.reserve(places.attributes.size());
    for (size_t i = 0; i < places.attributes.size(); ++i) {
        const size_t end =
            i + 1 < places.attributes.size() ? places.attributes[i + 1].firstValue : places.values.size();
        LdapAttribute& attribute = entry.emplace_back(LdapAttribute{textOf(places.attributes[i].type)});
        attribute.values.reserve(end - places.attributes[i].firstValue);
        for (size_t value = places.attributes[i].firstValue; value < end; ++value) {
            attribute.values.push_back(textOf(places.values[value]));
        }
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
    m_host = host;
    m_port = port;
    return true;
}

int LdapSession::useVersion3() {
    return 0;
}

int LdapSession::setTimeLimit(int seconds) {
    m_timeLimit = seconds;
    return 0;
}

int LdapSession::readEntry(const char* dn, const std::vector<std::string>& attributes,
                           std::optional<LdapEntry>& entry) {
    std::vector<char*> names(attributes.size() + 1);
    for (size_t i = 0; i < attributes.size(); ++i) names[i] = const_cast<char*>(attributes[i].c_str());

    const Deadline deadline = Deadline::after(m_timeLimit);
    const PipeSignalGuard guard;
    if (m_handle) return LDAP_LOCAL_ERROR;  // one search a session
    LDAP* ldap = nullptr;
    if (const int code = connectWithin(m_host, m_port, deadline, ldap)) return code;
    m_handle = ldap;
    if (const int code = setUp(ldap)) return code;
    WireBudget wire{.left = AnswerBudget(m_maxValueLength).left()};
    if (const int code = countMessages(ldap, wire)) return code;
    const auto uncounted = own(ldap, [](LDAP* session) {
        Sockbuf* socket = nullptr;
        if (ldap_get_option(session, LDAP_OPT_SOCKBUF, static_cast<void*>(&socket)) == LDAP_OPT_SUCCESS && socket)
            ber_sockbuf_remove_io(socket, &countedLayer, LBER_SBIOD_LEVEL_APPLICATION);
    });
    std::optional<timeval> left = deadline.leftAs<timeval>();
    if (!left) return LDAP_TIMEOUT;
    // The server's time limit is what is left of the deadline in whole seconds, rounded up (RFC 4511, 4.5.1.5).
    timeval serverLimit{.tv_sec = static_cast<time_t>(left->tv_sec + (left->tv_usec > 0 ? 1 : 0))};
    int id = 0;
    if (const int code = ldap_search_ext(ldap, dn, LDAP_SCOPE_BASE, "(objectclass=*)", names.data(), 0, nullptr,
                                         nullptr, &serverLimit, 0, &id)) {
        return code;
    }
    AnswerBudget budget(m_maxValueLength);
    while ((left = deadline.leftAs<timeval>())) {
        LDAPMessage* message = nullptr;
        // Any ID, so that what the client would keep for the caller, such as an unsolicited notification (RFC 4511,
        // 4.4), is dropped here as it comes.
        const int type = ldap_result(ldap, LDAP_RES_ANY, LDAP_MSG_ONE, &*left, &message);
        const auto owned = own(message, ldap_msgfree);
        if (type == 0) return LDAP_TIMEOUT;
        if (type == -1) return failureOf(ldap, wire);
        if (ldap_msgid(message) != id) continue;
        if (type == LDAP_RES_SEARCH_ENTRY && !entry) {
            entry = copyEntry(ldap, message, budget);
            if (!entry || !fitsIn(*entry, m_maxValueLength)) {
                entry.reset();
                return kTooLong;
            }
        } else if (type == LDAP_RES_SEARCH_ENTRY) {
            // A base search has one entry at most (RFC 4511, 4.5.1.2); any other is counted and dropped.
            EntryPlaces ignored;
            if (!locateEntry(ldap, message, budget, ignored)) return kTooLong;
        }
        if (type == LDAP_RES_SEARCH_RESULT) {
            int code = LDAP_OTHER;
            return ldap_parse_result(ldap, message, &code, nullptr, nullptr, nullptr, nullptr, 0) == LDAP_SUCCESS
                       ? code
                       : LDAP_OTHER;
        }
    }
    return LDAP_TIMEOUT;
}

std::string LdapSession::errorText(int code) {
    return ldap_err2string(code);
}

}  // namespace Halyard::platform
