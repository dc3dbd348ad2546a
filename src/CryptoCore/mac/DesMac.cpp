/*
 * CBC-encrypts the data with DES under the key set before, drops the ciphertext and returns the
 * final chaining value as the MAC.
 */
#include "CryptoCore/mac/DesMac.h"

#include <algorithm>

namespace Halyard {

Digest DesMac::compute(ByteView data) {
    Digest chain(kDesBlockLength);
    u8 discarded[64 * kDesBlockLength];

    Digest lastBlock(kDesBlockLength);
    const ByteView rest = data.last(data.size() % kDesBlockLength);
    std::copy(rest.begin(), rest.end(), lastBlock.data());

    for (ByteView body = data.first(data.size() - rest.size()); !body.empty(); body = body.from(sizeof discarded)) {
        m_des.encrypt(CipherMode::Cbc, chain.data(), body.first(sizeof discarded), discarded);
    }
    // Of 20 bytes, 16 pass through the loop; the last 4 follow here, with four zeros behind them.
    if (!rest.empty()) m_des.encrypt(CipherMode::Cbc, chain.data(), lastBlock, discarded);
    wipe(discarded);
    return chain;
}

}  // namespace Halyard
