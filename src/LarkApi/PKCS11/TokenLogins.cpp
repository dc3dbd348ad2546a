#include "LarkApi/PKCS11/TokenLogins.h"

#include <algorithm>
#include <new>

#include "NvCrypto/AlgorithmCodes.h"
#include "NvCrypto/NvHash.h"
#include "NvCrypto/NvMac.h"
#include "NvCrypto/NvRandom.h"
#include "Platform/Process.h"
#include "Platform/SecureMemory.h"

namespace Halyard {
namespace {

constexpr int kSaltLength = 16;
/// Enough to make guessing a PIN from the verifier cost time, little enough for a login.
constexpr int kIterations = 2048;
constexpr u8 kFirstBlock[] = {0, 0, 0, 1};
/// The PINs in a row that the verifier refuses before the token judges again: no more than tokens commonly allow
/// before they lock.
constexpr int kRefusals = 5;

/// In constant time.
bool sameBytes(ByteView a, ByteView b) {
    if (a.size() != b.size()) return false;
    u8 difference = 0;
    for (size_t i = 0; i < a.size(); ++i) difference |= a[i] ^ b[i];
    return difference == 0;
}

}  // namespace

std::unique_lock<platform::ForkLock> TokenLogins::hold() {
    std::unique_lock lock(m_lock);
    if (const u64 now = platform::forkGeneration(); m_generation != now) {
        // No login or session of the parent is the child's, and a thread of the parent may have left them half
        // changed: they are left behind.
        new (&m_logins) std::map<Token, Login>;
        new (&m_holders) std::map<Token, std::set<const void*>>;
        m_generation = now;
    }
    return lock;
}

TokenLogins& TokenLogins::process() {
    static TokenLogins logins;
    return logins;
}

// PBKDF2 (RFC 8018, 5.2) with HMAC-SHA-256, for one block of output: T_1 = U_1 ^ ... ^ U_c. The password is the
// digest of the PIN, of one length for every PIN, so that no two PINs give one HMAC key (RFC 2104, 3).
ByteString TokenLogins::verifierOf(ByteView pin, ByteView salt) {
    ByteString password;
    if (NvHash().DigestData(alg::kSha256, pin, password) != 0) return {};
    const std::optional<Hmac> prf = NvMac().openHmac(alg::kHmacSha256, password);
    wipe(password.data(), password.size());
    if (!prf) return {};
    Digest u = prf->compute(salt, ByteView(kFirstBlock));
    Digest t = u;
    for (int i = 1; i < kIterations; ++i) {
        u = prf->compute(u.view());
        for (size_t j = 0; j < t.size(); ++j) t[j] ^= u[j];
    }
    return ByteString(t.view());
}

void TokenLogins::openSession(const Token& token, const void* holder) {
    const auto lock = hold();
    m_holders[token].insert(holder);
}

void TokenLogins::closeSession(const Token& token, const void* holder) {
    const auto lock = hold();
    const auto found = m_holders.find(token);
    if (found == m_holders.end()) return;
    found->second.erase(holder);
    if (!found->second.empty()) return;
    m_holders.erase(found);
    m_logins.erase(token);
}

bool TokenLogins::othersHold(const void* holder) {
    const auto lock = hold();
    return std::any_of(m_holders.begin(), m_holders.end(), [&](const auto& road) {
        return std::any_of(road.second.begin(), road.second.end(), [&](const void* other) { return other != holder; });
    });
}

u64 TokenLogins::loggedIn(const Token& token, ByteView identity, ByteView pin) {
    const auto lock = hold();
    Login login{.identity = ByteString(identity), .number = ++m_lastNumber};
    // Without a salt no verifier is kept, and a later PIN is not taken on trust but checked by the token again.
    if (NvRandom().GenerateRandom(alg::kRandom, kSaltLength, login.salt) == 0) {
        login.verifier = verifierOf(pin, login.salt);
    }
    m_logins[token] = std::move(login);
    return m_lastNumber;
}

void TokenLogins::pinChanged(const Token& token, ByteView identity, ByteView pin) {
    const auto lock = hold();
    distrustOtherRoads(token, identity);
    const auto found = m_logins.find(token);
    if (found == m_logins.end() || found->second.salt.empty()) return;
    found->second.verifier = verifierOf(pin, found->second.salt);
    found->second.refusals = 0;
}

void TokenLogins::distrustOtherRoads(const Token& token, ByteView identity) {
    const auto lock = hold();
    for (auto& [other, login] : m_logins) {
        // The same token on another road has the new PIN too, and its verifier holds the old one.
        const bool sameRoad = !(other < token) && !(token < other);
        if (!sameRoad && (identity.empty() || login.identity.empty() || login.identity.view() == identity))
            login.verifier.clear();
    }
}

TokenLogins::Check TokenLogins::check(const Token& token, ByteView pin) {
    const auto lock = hold();
    const auto found = m_logins.find(token);
    if (found == m_logins.end() || found->second.verifier.empty()) return Check::Unknown;
    Login& login = found->second;
    // From here on no answer of the verifier's, not even a match, tells a PIN that the token has not counted.
    if (login.refusals >= kRefusals) return Check::Exhausted;
    if (sameBytes(verifierOf(pin, login.salt), login.verifier)) {
        login.refusals = 0;
        return Check::Matches;
    }
    ++login.refusals;
    return Check::Differs;
}

u64 TokenLogins::current(const Token& token) {
    const auto lock = hold();
    const auto found = m_logins.find(token);
    return found == m_logins.end() ? 0 : found->second.number;
}

void TokenLogins::loggedOut(const Token& token) {
    const auto lock = hold();
    m_logins.erase(token);
}

void TokenLogins::finalized(std::uintptr_t module, const void* holder) {
    const auto lock = hold();
    std::erase_if(m_logins, [&](const auto& entry) { return entry.first.module == module; });
    for (auto entry = m_holders.begin(); entry != m_holders.end();) {
        if (entry->first.module == module) entry->second.erase(holder);
        entry = entry->second.empty() ? m_holders.erase(entry) : std::next(entry);
    }
}

}  // namespace Halyard
