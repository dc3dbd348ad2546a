#include "Platform/SecureMemory.h"

#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#else
#define VALGRIND_MAKE_MEM_UNDEFINED(memory, size) ((void)(memory), (void)(size))
#define VALGRIND_MAKE_MEM_DEFINED(memory, size) ((void)(memory), (void)(size))
#endif

namespace Halyard {

bool constantTimeEqual(ByteView a, ByteView b) {
    if (a.size() != b.size()) return false;
    unsigned difference = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        difference |= a[i] ^ b[i];
        asm("" : "+r"(difference));  // keeps the compiler from leaving the loop early
    }
    return declassified(difference == 0);
}

void classify(const void* memory, size_t size) {
    VALGRIND_MAKE_MEM_UNDEFINED(memory, size);
}

void declassify(const void* memory, size_t size) {
    VALGRIND_MAKE_MEM_DEFINED(memory, size);
}

}  // namespace Halyard
