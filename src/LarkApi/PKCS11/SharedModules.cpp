#include "LarkApi/PKCS11/SharedModules.h"

#include <new>

namespace Halyard {

using namespace ck;

namespace {

constexpr CK_ULONG kOsLockingOk = 0x2;
constexpr CK_RV kCantLock = 0x00A;

}  // namespace

SharedModules& SharedModules::process() {
    static SharedModules modules;
    return modules;
}

std::unique_lock<platform::ForkLock> SharedModules::hold() {
    std::unique_lock lock(m_lock);
    if (const u64 now = platform::forkGeneration(); m_generation != now) {
        // The entries and their serial locks, which a thread of the parent may have left half changed, are left
        // behind: their users are the parent's.
        new (&m_modules) std::map<std::uintptr_t, Entry>;
        m_generation = now;
    }
    return lock;
}

CK_RV SharedModules::start(Entry& entry, const Initializer& initialize) {
    entry.serial.reset();
    CK_RV result = initialize(kOsLockingOk);
    if (result == kCantLock) {
        // The module cannot lock for itself: it is told that no two threads call it at once, and we see to that.
        entry.serial = std::make_shared<platform::ForkLock>();
        result = initialize(0);
    }
    entry.ours = result == CKR_OK;
    if (result == CKR_CRYPTOKI_ALREADY_INITIALIZED) {
        // Whoever initialised it may have promised it a single thread.
        if (!entry.serial) entry.serial = std::make_shared<platform::ForkLock>();
        result = CKR_OK;
    }
    return result;
}

CK_RV SharedModules::acquire(std::uintptr_t module, const void* user, const Initializer& initialize, Lock& serial) {
    const auto lock = hold();
    Entry& entry = m_modules[module];
    if (entry.users.empty()) {
        if (const CK_RV result = start(entry, initialize); result != CKR_OK) {
            m_modules.erase(module);
            return result;
        }
    }
    entry.users.insert(user);
    serial = entry.serial;
    return CKR_OK;
}

CK_RV SharedModules::restart(std::uintptr_t module, const void* user, const Initializer& initialize, Lock& serial) {
    const auto lock = hold();
    Entry& entry = m_modules[module];
    const CK_RV result = start(entry, initialize);
    if (result != CKR_OK) {
        entry.users.erase(user);
        if (entry.users.empty()) m_modules.erase(module);
        return result;
    }
    entry.users.insert(user);
    serial = entry.serial;
    return CKR_OK;
}

CK_RV SharedModules::release(std::uintptr_t module, const void* user, const std::function<CK_RV()>& finalize,
                             bool& finalized) {
    const auto lock = hold();
    finalized = false;
    const auto found = m_modules.find(module);
    if (found == m_modules.end() || found->second.users.erase(user) == 0 || !found->second.users.empty()) return CKR_OK;
    const bool ours = found->second.ours;
    m_modules.erase(found);
    if (!ours) return CKR_OK;
    finalized = true;
    return finalize();
}

}  // namespace Halyard
