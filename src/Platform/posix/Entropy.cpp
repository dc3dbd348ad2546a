/*
 * Fills a buffer from the kernel's random generator, looping because getrandom may return fewer
 * bytes than asked.
 */
#include "Platform/Entropy.h"

#include <sys/random.h>

#include "Platform/posix/Interrupts.h"

namespace Halyard::platform {

bool secureRandom(u8* buffer, size_t size) {
    for (size_t filled = 0; filled < size;) {
        const ssize_t count = retryInterrupted([&] { return getrandom(buffer + filled, size - filled, 0); });
        // Bytes already stored stay in the buffer on failure.
        if (count <= 0) return false;
        filled += static_cast<size_t>(count);
    }
    return true;
}

}  // namespace Halyard::platform
