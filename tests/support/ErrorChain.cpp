/*
 * Cuts places such as "[Der.cpp:12]" out of an error text, leaving the frames themselves.
 */
#include "support/ErrorChain.h"

#include <regex>

namespace Halyard::test {

std::string errorChain(const ErrorTrace& failed) {
    static const std::regex kPlace(R"(\[\w+\.(cpp|h):\d+\])");
    return std::regex_replace(std::string(failed.errorText().text()), kPlace, "");
}

}  // namespace Halyard::test
