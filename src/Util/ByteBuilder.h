#pragma once

#include <utility>

#include "Util/ByteString.h"

namespace Halyard {

/// Collects a value of unknown size in linear time, and wipes what it outgrows.
class ByteBuilder {
public:
    ByteBuilder& operator+=(ByteView bytes) {
        appendAmortised(m_bytes, bytes);
        return *this;
    }
    ByteBuilder& operator+=(u8 byte) { return *this += ByteView(&byte, 1); }

    /// Hands over what was collected and starts again.
    ByteString take() { return std::move(m_bytes); }

    /// Appends to any byte string, doubling its capacity when it is full.
    static void appendAmortised(ByteString& target, ByteView bytes);

private:
    ByteString m_bytes;
};

}  // namespace Halyard
