#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "LarkApi/PKCS11/Cryptoki.h"
#include "Platform/Process.h"

namespace Halyard {

/// The PKCS#11 modules of the process, as the handles that use them share them. A module is initialised once, by its
/// first user, with CKF_OS_LOCKING_OK (PKCS #11, C_Initialize), and finalised when its last user lets it go: so no
/// handle ends what another holds. A module that answers CKR_CANT_LOCK, or that another part of the process
/// initialised in a way unknown to us, gets our calls one at a time, under a lock that all its users share. Every
/// member may be called from any thread.
///
/// The list is held while a module initialises or finalises, so no fork waits for it, and the child of a fork starts
/// with none (platform::forkGeneration): the handles that used a module are the parent's, and the child has to
/// initialise it afresh (PKCS #11, C_Initialize), which its first user then does.
class SharedModules {
public:
    using Lock = std::shared_ptr<platform::ForkLock>;
    /// Calls C_Initialize with these flags.
    using Initializer = std::function<ck::CK_RV(ck::CK_ULONG flags)>;

    static SharedModules& process();

    /// Makes `user` one of the module's users, initialising it for the first. `serial` is the lock that every call
    /// into the module has to hold, or null where the module locks for itself.
    ck::CK_RV acquire(std::uintptr_t module, const void* user, const Initializer& initialize, Lock& serial);
    /// After the module told `user` that it is not initialised: another part of the process finalised it, and it is
    /// initialised again for all its users.
    ck::CK_RV restart(std::uintptr_t module, const void* user, const Initializer& initialize, Lock& serial);
    /// `user` no longer uses the module. The last user's release runs `finalize`, where this library initialised the
    /// module; `finalized` tells whether it ran.
    ck::CK_RV release(std::uintptr_t module, const void* user, const std::function<ck::CK_RV()>& finalize,
                      bool& finalized);

private:
    struct Entry {
        std::set<const void*> users;
        bool ours = false;  ///< initialised by this library, which is then to finalise it
        Lock serial;
    };

    ck::CK_RV start(Entry& entry, const Initializer& initialize);
    /// Takes the list, empty in a new generation.
    std::unique_lock<platform::ForkLock> hold();

    platform::ForkLock m_lock;
    std::map<std::uintptr_t, Entry> m_modules;
    u64 m_generation = 0;
};

}  // namespace Halyard
