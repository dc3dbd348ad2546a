#include "ASN1/ASN1BitString.h"

#include <bit>

namespace Halyard {

void ASN1BitString::setBitString(ByteView bits) {
    store(0, bits);
}

int ASN1BitString::setNamedBits(ByteView bits) {
    enter("setBitString");
    ByteView kept = bits;
    while (!kept.empty() && kept.back() == 0) kept = kept.first(kept.size() - 1);
    if (kept.empty() && !bits.empty()) return fail(1, "nLen", "The input data value is null.");
    store(kept.empty() ? 0 : static_cast<u8>(std::countr_zero(kept.back())), kept);
    return 0;
}

ByteView ASN1BitString::getBitString() {
    enter();
    m_nStatus = 0;
    if (getValue().empty()) {
        failStatus(1, m_bsValue.borrowed() ? "m_pValuePtr" : "m_bsValue", "ASN1BitString Format Error(Length = 0)");
    }
    return getValue().from(1);
}

void ASN1BitString::store(u8 unused, ByteView bits) {
    m_bsValue.assign(ByteString::concat({ByteView(&unused, 1), bits}));
}

}  // namespace Halyard
