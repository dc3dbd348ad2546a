#pragma once

#include <optional>

#include "CryptoCore/hash/Digest.h"
#include "CryptoCore/hash/Hash.h"

namespace Halyard {

/// The digests of one message, kept by a caller that checks it under many keys: each hash is computed once, however
/// many signatures are checked over the message. It belongs to that message alone and is never handed another.
class DigestMemo {
public:
    const Digest& digest(HashType type, ByteView message) {
        std::optional<Digest>& slot = m_digests[static_cast<size_t>(type)];
        if (!slot) slot.emplace(Hash::digest(type, message));
        return *slot;
    }

private:
    std::optional<Digest> m_digests[static_cast<size_t>(HashType::Has160) + 1];
};

}  // namespace Halyard
