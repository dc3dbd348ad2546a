/*
 * Makes octets and bit flags fit for display.
 */
#include "NvProcess/cert/DisplayText.h"

#include <algorithm>

namespace Halyard {

ByteString printableValue(ByteView text) {
    constexpr u8 kFirstPrintable = 0x20;
    constexpr u8 kDelete = 0x7F;
    ByteString shown(text);
    // Replacing octet for octet keeps the length: "a|b" becomes "a?b".
    std::replace_if(
        shown.data(), shown.data() + shown.size(), [](u8 c) { return c < kFirstPrintable || c == kDelete || c == '|'; },
        u8{'?'});
    return shown;
}

ByteString namesOfBits(ByteView bits, std::span<const char* const> names) {
    DisplayText text;
    // Stops at the shorter of the two, so bits without a name are ignored. Bit 8 is mask 0x80 of
    // octet 1.
    for (size_t bit = 0; bit < names.size() && bit / 8 < bits.size(); ++bit) {
        if ((bits[bit / 8] & (0x80U >> (bit % 8))) != 0) text.addEntry({names[bit]}, ", ");
    }
    return text.take();
}

}  // namespace Halyard
