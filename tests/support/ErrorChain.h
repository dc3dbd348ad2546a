#pragma once

#include <string>

#include "Util/ErrorTrace.h"

namespace Halyard::test {

/// An object's error text without the "[file:line]" of its frames: "ASN1Null::fromASN1Object-nRemainLen(1),...".
std::string errorChain(const ErrorTrace& failed);

}  // namespace Halyard::test
