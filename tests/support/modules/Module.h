/*
 * Gives a test module its export macro and a relay to the test program; attachedTest starts null
 * and must be set before the first forward().
 */
#pragma once

#include <initializer_list>

#include "support/modules/Forwarding.h"

// For the one source of each module.

#ifdef _WIN32
#define MODULE_EXPORT extern "C" __declspec(dllexport)
#else
#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace Halyard::test {

inline Forward attachedTest = nullptr;

inline Word forward(const char* function, std::initializer_list<Word> arguments) {
    return attachedTest(function, arguments.begin());
}

}  // namespace Halyard::test
