#include "ASN1/ASN1BitString.h"

#include <bit>

#include "Util/Format.h"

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

int ASN1BitString::decode(ByteView der, Copy copy) {
    if (const int step = ASN1Object::decode(der, copy)) return step;
    if (m_ucConstructed && !joinSegments()) {
        m_bsValue.clear();
        return fail(
            2, "m_ucConstructed",
            "A constructed BIT STRING is not made of primitive BIT STRINGs with unused bits in the last alone.");
    }
    const ByteView content = getValue();
    if (content.empty()) return 0;
    const u8 unused = content.front();
    if (unused > kMaxUnusedBits) {
        m_bsValue.clear();
        return fail(1, "m_bsValue", formatText("The unused bits count(%d) of a BIT STRING is over 7.", unused));
    }
    // X.690 8.6.2.3 leaves the unused bits to the sender; DER (11.2.1) has them zero, so a copy is made only then.
    const u8 padding = static_cast<u8>((1U << unused) - 1);
    if (content.size() > 1 && (content.back() & padding) != 0) {
        ByteString cleared(content);
        cleared.data()[cleared.size() - 1] &= static_cast<u8>(~padding);
        m_bsValue.assign(std::move(cleared));
    }
    return 0;
}

// X.690 8.6.4: the segments are primitive BIT STRINGs, each with its count of unused bits, which only the last may
// have. Joined, they are one primitive BIT STRING, which every reader reads alike.
bool ASN1BitString::joinSegments() {
    const std::optional<std::vector<ByteView>> segments = segmentsOf(getValue(), ber::identifier(Tag::BitString));
    if (!segments || segments->empty()) return false;
    ByteString joined = ByteString::zeros(1);
    for (size_t i = 0; i < segments->size(); ++i) {
        const ByteView segment = (*segments)[i];
        const bool isLast = i + 1 == segments->size();
        if (segment.empty() || segment.front() > kMaxUnusedBits) return false;
        if (segment.front() != 0 && (!isLast || segment.size() == 1)) return false;
        joined += segment.from(1);
        if (isLast) joined.data()[0] = segment.front();
    }
    takeJoined(std::move(joined));
    return true;
}

void ASN1BitString::store(u8 unused, ByteView bits) {
    m_bsValue.assign(ByteString::concat({ByteView(&unused, 1), bits}));
}

}  // namespace Halyard
