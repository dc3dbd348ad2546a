#pragma once

#include "Platform/SecureMemory.h"

namespace Halyard {

/// The result of a hash or a MAC, held without allocation and wiped at the end. It converts to ByteView.
class Digest {
public:
    static constexpr size_t kMaxLength = 64;

    /// `size` zero bytes, at most kMaxLength.
    explicit Digest(size_t size = 0) : m_size(size) {}
    Digest(const Digest&) = default;
    Digest& operator=(const Digest&) = default;
    ~Digest() { wipe(m_bytes); }

    size_t size() const { return m_size; }
    u8* data() { return m_bytes; }
    const u8* data() const { return m_bytes; }
    u8& operator[](size_t index) { return m_bytes[index]; }
    u8 operator[](size_t index) const { return m_bytes[index]; }
    ByteView view() const { return {m_bytes, m_size}; }

private:
    u8 m_bytes[kMaxLength] = {};
    size_t m_size;
};

}  // namespace Halyard
