#pragma once

#include "support/ScopedEnv.h"
#include "support/peers/Process.h"

namespace Halyard::test {

/// SoftHSM with a token folder of its own. It has to outlive the handles that load the module.
///
/// It always lists one spare, uninitialised slot after the real ones, and renumbers a slot once that is initialised.
class SoftHsm : public TempDir {
public:
    static constexpr const char* kModule = "/usr/lib/softhsm/libsofthsm2.so";
    static constexpr const char* kSoPin = "officer-pin-0815";
    static constexpr const char* kPin = "user-pin-4711";

    enum class Token : bool { Blank, Initialised };

    explicit SoftHsm(Token token = Token::Initialised);

    /// The standard output of pkcs11-tool, logged in as the user and working in this folder.
    std::string tool(const std::string& arguments) const;
    /// The same with no PIN, as anyone may run it: a public session, which reads and writes the public objects.
    std::string stranger(const std::string& arguments) const;

private:
    ScopedEnv m_configuration;
};

}  // namespace Halyard::test
