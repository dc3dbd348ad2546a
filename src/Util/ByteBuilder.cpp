#include "Util/ByteBuilder.h"

#include <algorithm>

namespace Halyard {

void ByteBuilder::appendAmortised(ByteString& target, ByteView bytes) {
    constexpr size_t kFirstCapacity = 64;
    const size_t needed = target.size() + bytes.size();
    if (needed <= target.capacity()) {
        target += bytes;
        return;
    }
    // `bytes` may lie in the old buffer, which therefore goes last.
    ByteString grown;
    grown.allocate(std::max(needed, std::clamp(2 * target.capacity(), kFirstCapacity, ByteString::kMaxLength)));
    grown += target;
    grown += bytes;
    target.swap(grown);
}

}  // namespace Halyard
