#pragma once

#include "CryptoCore/hash/Hash.h"

namespace Halyard {

/// The hash that an HMAC identifier names.
std::optional<HashType> hmacHashOf(AlgorithmId id);

/// HMAC (RFC 2104) under one key. The pads are hashed once, so a short message costs two compressions.
class Hmac {
public:
    Hmac(HashType type, ByteView key);

    /// The MAC of `data` followed by `more`.
    Digest compute(ByteView data, ByteView more = {}) const;

private:
    Hash m_inner;
    Hash m_outer;
};

}  // namespace Halyard
