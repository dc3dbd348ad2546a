#pragma once

#include <string>
#include <type_traits>

#include "Platform/ByteView.h"

namespace Halyard {

/// Zero-fills memory in a way the optimiser cannot remove.
inline void wipe(void* memory, size_t size) {
    if (size == 0) return;
    std::memset(memory, 0, size);
    asm volatile("" : : "r"(memory) : "memory");
}

/// Zero-fills a text and empties it. The buffer stays, for the next value to reuse.
inline void wipeAndClear(std::string& text) {
    wipe(text.data(), text.size());
    text.clear();
}

template <class T>
void wipe(T& object) {
    static_assert(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>);
    wipe(static_cast<void*>(&object), sizeof object);
}

/// Compares in a time that depends on the lengths alone.
bool constantTimeEqual(ByteView a, ByteView b);

/// Marks memory as secret or as public for Valgrind's memcheck, which then reports every branch and every address that
/// a secret decides. `declassify` belongs where a secret has been reduced to what may show, such as the verdict of a
/// check. Outside Valgrind both cost a few instructions and do nothing.
void classify(const void* memory, size_t size);
void declassify(const void* memory, size_t size);

template <class T>
T declassified(T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    declassify(&value, sizeof value);
    return value;
}

}  // namespace Halyard
