#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "Util/ByteString.h"

namespace Halyard {

/// GoogleTest shows byte values in hexadecimal.
void PrintTo(ByteView bytes, std::ostream* out);
void PrintTo(const ByteString& bytes, std::ostream* out);

namespace test {

/// The bytes of hexadecimal text, in which white space is ignored: hex("30 03 020105").
ByteString hex(std::string_view digits);

/// Bytes without a pattern, the same for the same arguments.
ByteString noise(size_t size, u32 seed = 1);

/// The bytes of a u8"..." literal; an ordinary literal is CP949.
inline std::string utf8Bytes(std::u8string_view text) {
    return {text.begin(), text.end()};
}

}  // namespace test
}  // namespace Halyard
