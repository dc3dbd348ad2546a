#pragma once

#include <algorithm>
#include <stdexcept>

#include "CryptoCore/Buffers.h"
#include "CryptoCore/bignum/ZephBigNum.h"

namespace Halyard {

/// The big-endian bytes of a number, or bytes about to become one: at most ZephBigNum::kMaxBytes of them, held without
/// allocation and wiped at the end. Converts to ByteView.
class NumberBytes {
public:
    static NumberBytes zeros(size_t size) { return NumberBytes(size); }
    static NumberBytes copyOf(ByteView bytes) {
        NumberBytes copy(bytes.size());
        std::copy(bytes.begin(), bytes.end(), copy.m_bytes);
        return copy;
    }
    /// The shortest form, which is empty for zero.
    static NumberBytes of(const ZephBigNum& number) { return of(number, number.byteLength()); }
    /// The last `size` bytes, with zeros in front where the number is shorter.
    static NumberBytes of(const ZephBigNum& number, size_t size) {
        NumberBytes bytes(size);
        number.toBytes(bytes.span());
        return bytes;
    }

    NumberBytes(const NumberBytes&) = default;
    NumberBytes& operator=(const NumberBytes&) = default;
    ~NumberBytes() { wipe(m_bytes); }

    const u8* data() const { return m_bytes; }
    size_t size() const { return m_size; }
    ByteView view() const { return {m_bytes, m_size}; }
    MutableBytes span() { return {m_bytes, m_size}; }
    ZephBigNum number() const { return ZephBigNum::fromBoundedBytes(view()); }

private:
    explicit NumberBytes(size_t size) : m_size(size) {
        if (size > sizeof m_bytes) throw std::range_error("big number out of range");
    }

    u8 m_bytes[ZephBigNum::kMaxBytes] = {};
    size_t m_size;
};

}  // namespace Halyard
