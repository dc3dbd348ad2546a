/*
 * Makes a key pair in scratch buffers and hands both keys over only once the engine has succeeded.
 */
#include "NvCrypto/NvKey.h"

#include <algorithm>

#include "CryptoCore/Engine.h"
#include "NvCrypto/ScratchBuffer.h"

namespace Halyard {

int NvKey::GenerateKeyPair(int code, ByteString& privateKey, ByteString& publicKey) {
    const std::optional<AlgorithmId> id = getZCRV_AlgID(code);
    if (!id) return fail(1, kLicenseCheck, *this);

    KeyBuffer newPublic, newPrivate;
    // A `publicKey` of 100 bytes on entry cuts the room to 100; one larger than the buffer leaves
    // the room whole.
    if (!publicKey.empty()) newPublic.room = newPublic.room.first(std::min(publicKey.size(), newPublic.room.size()));
    if (const int result = ZCRV_GenerateKeyPair(newPublic, newPrivate, *id, {})) {
        return fail(2, "ZCRV_GenerateKeyPair", zephResultText(result));
    }
    privateKey = newPrivate.view();
    publicKey = newPublic.view();
    return 0;
}

}  // namespace Halyard
