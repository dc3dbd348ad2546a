#include "Platform/SecureMemory.h"

namespace Halyard {

bool constantTimeEqual(ByteView a, ByteView b) {
    if (a.size() != b.size()) return false;
    unsigned difference = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        difference |= a[i] ^ b[i];
        asm("" : "+r"(difference));  // keeps the compiler from leaving the loop early
    }
    return difference == 0;
}

}  // namespace Halyard
