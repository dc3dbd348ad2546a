#include "Platform/Module.h"

#include <string>
#include <string_view>

#include "Platform/win32/Win32.h"

namespace Halyard::platform {

bool Module::load(const char* path) {
    // The module's own dependencies come from its folder and the system's, never from the current folder or the
    // PATH, where anybody who can write there could plant one. Its own folder can be searched only for a module named
    // by its full path; a bare name is sought in the program's folder and the system's alone.
    const std::string_view name = path;
    DWORD flags = LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
    std::string full;
    if (name.find_first_of("/\\:") != std::string_view::npos) {
        full.resize(MAX_PATH);
        const DWORD length = GetFullPathNameA(path, static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0 || length >= full.size()) {
            m_lastError = length == 0 ? static_cast<int>(GetLastError()) : ERROR_FILENAME_EXCED_RANGE;
            return false;
        }
        full.resize(length);
        path = full.c_str();
        flags |= LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR;
    }
    m_handle = LoadLibraryExA(path, nullptr, flags);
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
