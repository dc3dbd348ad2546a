/*
 * Hashes a message in one call, optionally hashing the digest again, or hands out a running hash
 * for a message in pieces.
 */
#include "NvCrypto/NvHash.h"

#include <algorithm>

#include "CryptoCore/Engine.h"
#include "NvCrypto/ScratchBuffer.h"

namespace Halyard {

int NvHash::DigestData(int code, ByteView data, ByteString& digest, int repeat) {
    const std::optional<AlgorithmId> id = getZCRV_AlgID(code);
    if (!id) return fail(1, kLicenseCheck, *this);

    DigestBuffer last;
    // A `repeat` below 1 counts as 1. From the second round on, `data` views `last` itself, so the
    // engine must accept an input that lies in its output.
    for (int left = std::max(repeat, 1); left > 0; --left, data = last.view()) {
        if (const int result = ZCRV_DigestData(*id, last, data)) {
            return fail(4, "ZCRV_DigestData", zephResultText(result));
        }
    }
    digest = last.view();
    return 0;
}

// The return value has no room for a site, so the status carries it and is reset first.
std::optional<Hash> NvHash::open(int code) {
    m_nStatus = 0;
    const std::optional<AlgorithmId> id = getZCRV_AlgID(code);
    if (!id) {
        failStatus(1, kLicenseCheck, *this);
        return std::nullopt;
    }
    const std::optional<HashType> type = hashTypeOf(*id);
    if (!type) {
        failStatus(4, "ZCRV_DigestData", zephResultText(staged(Stage::Init, ZCRV_INVALID_ALGORITHM)));
        return std::nullopt;
    }
    return Hash(*type);
}

size_t NvHash::digestLength(int code) {
    const std::optional<AlgorithmId> id = findAlgorithm(code);
    const std::optional<HashType> type = id ? hashTypeOf(*id) : std::nullopt;
    return type ? Hash::digestLength(*type) : 0;
}

}  // namespace Halyard
