#include "LarkApi/PKCS11/SharedModules.h"

#include <new>

#include "Platform/Process.h"

namespace Halyard {

using namespace ck;

namespace {

constexpr CK_ULONG kOsLockingOk = 0x2;
constexpr CK_RV kCantLock = 0x00A;

[[maybe_unused]] const bool g_modulesHeldAcrossFork =
    (platform::holdAcrossFork(
         platform::ForkRank::TokenModules, [] { SharedModules::process().holdForFork(); },
         [] { SharedModules::process().giveAfterFork(); }, [] { SharedModules::process().renewInChild(); }),
     true);

}  // namespace

SharedModules& SharedModules::process() {
    static SharedModules modules;
    return modules;
}

void SharedModules::renewInChild() {
    // The entries and their serial locks, which a thread of the parent may have held, are left behind: no user of them
    // is in the child. The forking thread took the lock, so the child may let it go.
    new (&m_modules) std::map<std::uintptr_t, Entry>;
    m_mutex.unlock();
}

CK_RV SharedModules::start(Entry& entry, const Initializer& initialize) {
    entry.serial.reset();
    CK_RV result = initialize(kOsLockingOk);
    if (result == kCantLock) {
        // The module cannot lock for itself: it is told that no two threads call it at once, and we see to that.
        entry.serial = std::make_shared<std::recursive_mutex>();
        result = initialize(0);
    }
    entry.ours = result == CKR_OK;
    if (result == CKR_CRYPTOKI_ALREADY_INITIALIZED) {
        // Whoever initialised it may have promised it a single thread.
        if (!entry.serial) entry.serial = std::make_shared<std::recursive_mutex>();
        result = CKR_OK;
    }
    return result;
}

CK_RV SharedModules::acquire(std::uintptr_t module, const void* user, const Initializer& initialize, Lock& serial) {
    const std::lock_guard lock(m_mutex);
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
    const std::lock_guard lock(m_mutex);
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
    const std::lock_guard lock(m_mutex);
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
