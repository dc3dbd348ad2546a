#pragma once

#include <cstdint>

// The test modules do nothing themselves. They hand every call back to the test program, where ForwardingModule
// answers it, so that a test can see and steer all that goes on. Every argument of theirs fits a machine word.

namespace Halyard::test {

using Word = std::uintptr_t;
using Forward = Word (*)(const char* function, const Word* arguments);
/// Exported as "attachTest".
using Attach = void (*)(Forward);

}  // namespace Halyard::test
