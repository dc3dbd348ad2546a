#include "Platform/Module.h"

#include <dlfcn.h>

#include <cerrno>

namespace Halyard::platform {
namespace {

/// The loader reports in words. Fetching them sets errno where a system call lay behind the failure.
int loaderError(int otherwise) {
    errno = 0;
    dlerror();
    return errno != 0 ? errno : otherwise;
}

}  // namespace

bool Module::load(const char* path) {
    m_handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) m_lastError = loaderError(ENOEXEC);
    return isLoaded();
}

bool Module::unload() {
    if (m_handle && dlclose(m_handle) != 0) {
        m_lastError = loaderError(EINVAL);
        return false;
    }
    m_handle = nullptr;
    return true;
}

Module::AnyFunction Module::findSymbol(const char* name) const {
    void* address = dlsym(m_handle, name);
    if (!address) m_lastError = loaderError(ENOSYS);
    return reinterpret_cast<AnyFunction>(address);
}

}  // namespace Halyard::platform
