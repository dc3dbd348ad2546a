/*
 * Fills a byte string from the engine's random generator.
 */
#include "NvCrypto/NvRandom.h"

#include <new>

#include "CryptoCore/Engine.h"

namespace Halyard {

int NvRandom::GenerateRandom(int code, int length, ByteString& random) {
    const std::optional<AlgorithmId> id = getZCRV_AlgID(code);
    if (!id) return fail(1, "change code", *this);
    // Cleared only once the code is known, so later failures leave it empty.
    random.clear();
    if (length < 1) return 0;

    // Filled apart from `random`, so a failed generator's bytes never reach the caller.
    ByteString bytes;
    try {
        bytes = ByteString::forOverwrite(static_cast<size_t>(length));
    } catch (const std::bad_alloc&) {
        return fail(2, "ucRandom", "The ucRandom's memory allocation is failed.");
    }
    if (const int result = ZCRV_GenerateRandom(*id, {bytes.data(), bytes.size()})) {
        return fail(3, "ZCRV_GenerateRandom", zephResultText(result));
    }
    random = std::move(bytes);
    return 0;
}

}  // namespace Halyard
