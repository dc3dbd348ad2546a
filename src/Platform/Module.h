#pragma once

namespace Halyard::platform {

/// A dynamic library loaded at run time, and released with this object at the latest.
class Module {
public:
    Module() = default;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    ~Module() { unload(); }

    /// Hands a path or a bare name to the system's loader unchanged. No module may be loaded already.
    bool load(const char* path);
    /// True also when there is nothing to release. After a failure the module is still loaded.
    bool unload();
    bool isLoaded() const { return m_handle != nullptr; }

    /// The exported function of that name, as in symbol<int (*)(int)>("abs"). Null when it, or the module, is missing.
    template <class FunctionPointer>
    FunctionPointer symbol(const char* name) const {
        return isLoaded() ? reinterpret_cast<FunctionPointer>(findSymbol(name)) : nullptr;
    }

    /// The system's error code for the last load, unload or symbol that failed.
    int lastError() const { return m_lastError; }

private:
    using AnyFunction = void (*)();

    AnyFunction findSymbol(const char* name) const;

    void* m_handle = nullptr;
    mutable int m_lastError = 0;
};

}  // namespace Halyard::platform
