#include "NvProcess/cert/DisplayText.h"

#include <algorithm>

namespace Halyard {

ByteString withoutNul(ByteView text) {
    ByteString shown(text);
    std::replace(shown.data(), shown.data() + shown.size(), u8{0}, u8{'?'});
    return shown;
}

ByteString namesOfBits(ByteView bits, std::span<const char* const> names) {
    DisplayText text;
    for (size_t bit = 0; bit < names.size() && bit / 8 < bits.size(); ++bit) {
        if ((bits[bit / 8] & (0x80U >> (bit % 8))) != 0) text.addEntry({names[bit]}, ", ");
    }
    return text.take();
}

}  // namespace Halyard
