#include "Platform/Entropy.h"

#include "Platform/win32/Win32.h"

#include <bcrypt.h>

namespace Halyard::platform {

bool secureRandom(u8* buffer, size_t size) {
    for (size_t filled = 0; filled < size;) {
        const int count = chunkOf(size - filled);
        if (BCryptGenRandom(nullptr, buffer + filled, count, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) return false;
        filled += count;
    }
    return true;
}

}  // namespace Halyard::platform
