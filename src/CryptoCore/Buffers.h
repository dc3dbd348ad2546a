#pragma once

#include <span>

#include "CryptoCore/Result.h"
#include "Platform/ByteView.h"

namespace Halyard {

using MutableBytes = std::span<u8>;

/// Room that the caller lends for a result, and how much of it the result took.
struct OutputBuffer {
    explicit OutputBuffer(MutableBytes storage) : room(storage) {}

    ByteView view() const { return {room.data(), length}; }

    /// Makes `bytes` the result, if they fit.
    [[nodiscard]] ResultCode assign(ByteView bytes) {
        if (bytes.size() > room.size()) return ZCRV_NOT_ENOUGH_BUFFER;
        if (!bytes.empty()) std::memcpy(room.data(), bytes.data(), bytes.size());
        length = bytes.size();
        return ZCRV_OK;
    }

    MutableBytes room;
    size_t length = 0;
};

/// Lengths reach the library as 32-bit signed numbers, so a view beyond this one was made from a negative length.
inline constexpr size_t kMaxInputLength = 0x7FFFFFFF;

/// An empty view is valid wherever it points.
constexpr ResultCode checkData(ByteView data) {
    if (!data.data() && !data.empty()) return ZCRV_INVALID_DATA_POINTER;
    return data.size() > kMaxInputLength ? ZCRV_INVALID_DATA : ZCRV_OK;
}

constexpr ResultCode checkKey(ByteView key, size_t minLength) {
    if (!key.data() && !key.empty()) return ZCRV_INVALID_KEY_POINTER;
    return key.size() < minLength || key.size() > kMaxInputLength ? ZCRV_INVALID_KEY : ZCRV_OK;
}

}  // namespace Halyard
