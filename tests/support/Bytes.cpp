/*
 * Prints byte values for failed tests and makes test bytes, either from hexadecimal text or from a
 * seeded generator.
 */
#include "support/Bytes.h"

#include <cctype>
#include <random>
#include <string>

namespace Halyard {

void PrintTo(ByteView bytes, std::ostream* out) {
    // Keeps the message of a failed comparison short; the size printed before it is still the full
    // one.
    constexpr size_t kShown = 256;
    *out << bytes.size() << " bytes " << toHex(bytes.first(kShown)).text() << (bytes.size() > kShown ? "..." : "");
}

void PrintTo(const ByteString& bytes, std::ostream* out) {
    PrintTo(bytes.view(), out);
}

ByteString test::hex(std::string_view digits) {
    std::string packed(digits);
    std::erase_if(packed, [](unsigned char c) { return std::isspace(c); });
    return ByteString(packed).fromHex();
}

ByteString test::noise(size_t size, u32 seed) {
    // The standard fixes this generator's sequence, so a seed gives the same bytes on every
    // platform.
    std::mt19937 generator(seed);
    ByteString bytes = ByteString::forOverwrite(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<u8>(generator());
    return bytes;
}

}  // namespace Halyard
