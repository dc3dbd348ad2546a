#pragma once

#include "CryptoCore/Buffers.h"
#include "CryptoCore/hash/Digest.h"
#include "Platform/SecureMemory.h"

namespace Halyard {

/// Room on the stack for a result of the engine, wiped at the end.
template <size_t Room>
class ScratchBuffer : public OutputBuffer {
public:
    ScratchBuffer() : OutputBuffer({}) { room = m_bytes; }
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;
    ~ScratchBuffer() { wipe(m_bytes); }

    MutableBytes bytes() { return room.first(length); }

private:
    u8 m_bytes[Room];
};

using DigestBuffer = ScratchBuffer<Digest::kMaxLength>;
/// For a signature, or the result of an RSA operation.
using PublicKeyResultBuffer = ScratchBuffer<2048>;
/// For one key of a pair, in DER.
using KeyBuffer = ScratchBuffer<4096>;

}  // namespace Halyard
