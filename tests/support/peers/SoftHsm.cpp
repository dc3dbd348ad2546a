#include "support/peers/SoftHsm.h"

namespace Halyard::test {

SoftHsm::SoftHsm(Token token)
    : m_configuration("SOFTHSM2_CONF",
                      put("softhsm2.conf", "directories.tokendir = " + path("tokens") + "\nlog.level = ERROR\n")) {
    runCommand("mkdir tokens", path());
    if (token == Token::Initialised)
        runCommand(std::string("softhsm2-util --init-token --free --label Test --so-pin ") + kSoPin + " --pin " + kPin);
}

std::string SoftHsm::tool(const std::string& arguments) const {
    return runCommand(std::string("pkcs11-tool --module ") + kModule + " --login --pin " + kPin + ' ' + arguments,
                      path());
}

}  // namespace Halyard::test
