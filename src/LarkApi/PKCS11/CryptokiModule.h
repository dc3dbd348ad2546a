#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "LarkApi/ApiCall.h"
#include "LarkApi/PKCS11/Cryptoki.h"
#include "Platform/Module.h"
#include "Platform/Process.h"

namespace Halyard {

/// The way into a PKCS#11 module: it finds functions by name, and turns their results into statuses and texts.
class CryptokiModule {
public:
    /// The text of the last failure. A later success does not clear it.
    const ByteString& errorText() const { return m_bsError; }
    /// What the module answered in the last failure; CKR_OK when that was not the module's.
    ck::CK_RV lastResult() const { return m_lastResult; }

protected:
    /// How the module's refusal of a call is reported.
    struct Refusal {
        /// With the standard text of the status.
        Refusal(int code);
        /// With a text whose "%s" stands for the name of an object.
        Refusal(int code, const char* format, const char* object);

        int status;
        std::string text;
    };

    /// A module that is not loaded now is never used, and one that is must stay loaded while this object lives.
    explicit CryptokiModule(const platform::Module& module) : m_hModule(module.isLoaded() ? &module : nullptr) {}

    /// Opens every operation, so that none stops half-way for want of a function.
    /// LARK_ERR_MODULE_NOT_LOADED, LARK_ERR_MODULE_NO_FUNCTION.
    template <class... Functions>
    int require(const Functions&... functions) {
        return requireNames({functions.name...});
    }

    /// Calls a function, and records nothing.
    template <class Function, class... Arguments>
    ck::CK_RV invoke(const Function& function, Arguments... arguments) const {
        const auto pointer = m_hModule ? m_hModule->symbol<typename Function::Pointer>(function.name) : nullptr;
        if (!pointer) return ck::CKR_GENERAL_ERROR;
        if (!m_serial) return pointer(arguments...);
        const std::lock_guard lock(*m_serial);
        return pointer(arguments...);
    }

    /// Calls a function, and reports any result but CKR_OK.
    template <class Function, class... Arguments>
    int call(const Refusal& refusal, const Function& function, Arguments... arguments) {
        return check(refusal, function.name, invoke(function, arguments...));
    }
    int check(const Refusal& refusal, const char* function, ck::CK_RV result) {
        return result == ck::CKR_OK ? LARK_OK : setCkrError(refusal, function, result);
    }

    /// CKR_PIN_INCORRECT is LARK_ERR_TOKEN_WRONG_PIN, whatever the call.
    int setCkrError(const Refusal& refusal, const char* function, ck::CK_RV result);
    int fail(int status, Message message = {});
    int failCore(int status, Cause cause, Message message = {});

    static ck::CK_ULONG lengthOf(ByteView bytes) { return static_cast<ck::CK_ULONG>(bytes.size()); }

    /// The same for every handle of the process that has loaded the module, and 0 for none.
    std::uintptr_t moduleIdentity() const {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): an address, compared and never called
        return m_hModule ? reinterpret_cast<std::uintptr_t>(m_hModule->symbol<void (*)()>("C_Login")) : 0;
    }

    /// The lock that every call into a module that cannot lock for itself holds (SharedModules); null for none.
    std::shared_ptr<platform::ForkLock> m_serial;

private:
    int requireNames(std::initializer_list<const char*> names);

    const platform::Module* m_hModule;
    ByteString m_bsError;
    ck::CK_RV m_lastResult = ck::CKR_OK;
};

}  // namespace Halyard
