#pragma once

#include <type_traits>

#include "Platform/ByteView.h"

namespace Halyard {

/// Zero-fills memory in a way the optimiser cannot remove.
inline void wipe(void* memory, size_t size) {
    if (size == 0) return;
    std::memset(memory, 0, size);
    asm volatile("" : : "r"(memory) : "memory");
}

template <class T>
void wipe(T& object) {
    static_assert(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>);
    wipe(static_cast<void*>(&object), sizeof object);
}

/// Compares in a time that depends on the lengths alone.
bool constantTimeEqual(ByteView a, ByteView b);

}  // namespace Halyard
