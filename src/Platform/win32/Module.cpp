#include "Platform/Module.h"

#include "Platform/win32/Win32.h"

namespace Halyard::platform {

bool Module::load(const char* path) {
    // The module's own dependencies come from its folder and the system's, never from the current folder or the
    // PATH, where anybody who can write there could plant one.
    m_handle = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!m_handle) m_lastError = static_cast<int>(GetLastError());
    return isLoaded();
}

bool Module::unload() {
    if (m_handle && !FreeLibrary(static_cast<HMODULE>(m_handle))) {
        m_lastError = static_cast<int>(GetLastError());
        return false;
    }
    m_handle = nullptr;
    return true;
}

Module::AnyFunction Module::findSymbol(const char* name) const {
    const FARPROC address = GetProcAddress(static_cast<HMODULE>(m_handle), name);
    if (!address) m_lastError = static_cast<int>(GetLastError());
    return reinterpret_cast<AnyFunction>(address);
}

}  // namespace Halyard::platform
