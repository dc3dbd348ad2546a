#include "support/peers/SoftHsm.h"

namespace Halyard::test {

SoftHsm::SoftHsm(Token token)
    // A child of fork() finds the module as new, to initialise again as PKCS #11 asks of it.
    : m_configuration("SOFTHSM2_CONF",
                      put("softhsm2.conf", "directories.tokendir = " + path("tokens") +
                                               "\nlog.level = ERROR\nlibrary.reset_on_fork = true\n")) {
    runCommand("mkdir tokens", path());
    if (token == Token::Initialised)
        runCommand(std::string("softhsm2-util --init-token --free --label Test --so-pin ") + kSoPin + " --pin " + kPin);
}

std::string SoftHsm::tool(const std::string& arguments) const {
    return runCommand(std::string("pkcs11-tool --module ") + kModule + " --login --pin " + kPin + ' ' + arguments,
                      path());
}

std::string SoftHsm::stranger(const std::string& arguments) const {
    return runCommand(std::string("pkcs11-tool --module ") + kModule + ' ' + arguments, path());
}

}  // namespace Halyard::test
