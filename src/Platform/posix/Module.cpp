#include "Platform/Module.h"

#include <dlfcn.h>

#include <cerrno>
#include <mutex>

#include "Platform/Process.h"

namespace Halyard::platform {
namespace {

// A fork while a thread is in dlopen or dlclose copies the loader's lists half changed, and the child's own dlopen
// then stops on the loader's assertion. No other thread of the library is inside the loader while one forks; the
// forking thread may be, in a module's constructor or destructor, and goes on with the loader in the child.
ForkLock g_loaderLock;

[[maybe_unused]] const bool g_loaderWaited = (waitAcrossFork(ForkRank::Loader, g_loaderLock), true);

/// The loader reports in words. Fetching them sets errno where a system call lay behind the failure.
int loaderError(int otherwise) {
    errno = 0;
    dlerror();
    return errno != 0 ? errno : otherwise;
}

}  // namespace

bool Module::load(const char* path) {
    const std::lock_guard lock(g_loaderLock);
    m_handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) m_lastError = loaderError(ENOEXEC);
    return isLoaded();
}

bool Module::unload() {
    const std::lock_guard lock(g_loaderLock);
    if (m_handle && dlclose(m_handle) != 0) {
        m_lastError = loaderError(EINVAL);
        return false;
    }
    m_handle = nullptr;
    return true;
}

Module::AnyFunction Module::findSymbol(const char* name) const {
    const std::lock_guard lock(g_loaderLock);
    void* address = dlsym(m_handle, name);
    if (!address) m_lastError = loaderError(ENOSYS);
    return reinterpret_cast<AnyFunction>(address);
}

}  // namespace Halyard::platform
