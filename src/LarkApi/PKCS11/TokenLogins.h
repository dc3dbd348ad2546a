#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>

#include "Platform/Process.h"
#include "Util/ByteString.h"

namespace Halyard {

/// The logins of the process to its tokens, as far as this library made them, and the handles that hold a session.
///
/// A token logs a whole process in at once, and answers every C_Login after the first with CKR_USER_ALREADY_LOGGED_IN,
/// whatever the PIN. So the PIN that logged in is kept, never in the clear but as a PBKDF2-HMAC-SHA256 verifier under
/// a random salt (RFC 8018, 5.2), whose password is the SHA-256 of the PIN: HMAC would hash a key of over 64 bytes
/// itself, and so take such a PIN and its digest for one, and each later PIN is compared with it in constant time. A
/// login is numbered, so that a handle can tell that the one it joined has ended (a C_Logout of any session ends it for
/// all). Every member may be called from any thread; `hold` keeps the others out for a sequence of calls.
///
/// A PIN that the verifier refuses is not counted by the token, which would lock after so many: so the verifier
/// refuses a few in a row at most, and from then on every PIN goes to the token again. And a token may be reached on
/// more than one road (another module in front of the same one, another slot): a new PIN set on one road leaves the
/// verifiers of the others without trust, and they go too.
class TokenLogins {
public:
    /// A token as the process reaches it: the loaded module, and the slot.
    struct Token {
        std::uintptr_t module;
        unsigned long slot;
        bool operator<(const Token& other) const {
            return module != other.module ? module < other.module : slot < other.slot;
        }
    };
    enum class Check {
        Matches,
        Differs,
        /// This library made no login in force, or lost trust in its verifier.
        Unknown,
        /// Too many PINs were refused in a row: the token has to judge the next one itself.
        Exhausted
    };

    static TokenLogins& process();

    /// Held while the token logs in or out, so no fork waits for it: the child starts with no login
    /// (platform::forkGeneration).
    std::unique_lock<platform::ForkLock> hold();

    void openSession(const Token& token, const void* holder);
    /// When no holder is left, the login may have ended with the last session, so the verifier goes.
    void closeSession(const Token& token, const void* holder);
    /// Whether another holder has a session on any token. A road that cannot be told from another (its token info
    /// fails, or a module in front of the token names it otherwise) may lead to the same token, so every road counts.
    bool othersHold(const void* holder);

    /// After the token took `pin`. `identity` names the token itself, the same on every road to it (empty where it
    /// could not be read). Gives the number of the login.
    u64 loggedIn(const Token& token, ByteView identity, ByteView pin);
    /// After the token changed its PIN to `pin`; the login in force, if any, goes on under it, and the other roads are
    /// distrusted.
    void pinChanged(const Token& token, ByteView identity, ByteView pin);
    /// A new user PIN on `token`: every login to a token of that identity, or of none known, on another road keeps its
    /// number but loses its verifier.
    void distrustOtherRoads(const Token& token, ByteView identity);
    Check check(const Token& token, ByteView pin);
    /// The number of the login in force; 0 for none.
    u64 current(const Token& token);
    void loggedOut(const Token& token);
    /// The module was finalised: every login to it has ended, and this holder's sessions too.
    void finalized(std::uintptr_t module, const void* holder);

private:
    struct Login {
        ByteString salt;
        ByteString verifier;
        ByteString identity;
        u64 number = 0;
        int refusals = 0;
    };

    static ByteString verifierOf(ByteView pin, ByteView salt);

    platform::ForkLock m_lock;
    std::map<Token, Login> m_logins;
    std::map<Token, std::set<const void*>> m_holders;
    u64 m_lastNumber = 0;
    u64 m_generation = 0;
};

}  // namespace Halyard
