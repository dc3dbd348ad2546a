#include "ASN1/ASN1Integer.h"

namespace Halyard {
namespace {

/// Whether the first octet only repeats the sign of the second (X.690, 8.3.2).
bool hasRedundantSign(ByteView content) {
    return content.size() > 1 && content[0] == (content[1] >= 0x80 ? 0xFF : 0x00);
}

}  // namespace

void ASN1Integer::setValue(int value) {
    const auto bits = static_cast<u32>(value);
    const u8 octets[] = {static_cast<u8>(bits >> 24), static_cast<u8>(bits >> 16), static_cast<u8>(bits >> 8),
                         static_cast<u8>(bits)};
    ByteView content = octets;
    while (hasRedundantSign(content)) content = content.from(1);
    m_bsValue.assign(content);
}

void ASN1Integer::setUnsignedValue(ByteView magnitude) {
    static constexpr u8 kPlus[] = {0x00};
    while (magnitude.size() > 1 && magnitude.front() == 0) magnitude = magnitude.from(1);
    const bool needsSign = !magnitude.empty() && magnitude.front() >= 0x80;
    m_bsValue.assign(ByteString::concat({needsSign ? ByteView(kPlus) : ByteView(), magnitude}));
}

int ASN1Integer::decode(ByteView der, Copy copy) {
    if (const int step = ASN1Object::decode(der, copy)) return step;
    if (!isMinimal(getValue())) return fail(1, "m_bsValue", "The INTEGER is empty or not in its shortest form.");
    return 0;
}

bool ASN1Integer::isMinimal(ByteView content) {
    return !content.empty() && !hasRedundantSign(content);
}

int ASN1Integer::getIntValue() const {
    if (!fitsInt()) return 0;
    u32 bits = isNegative() ? ~u32{0} : 0;
    for (const u8 octet : getValue()) bits = bits << 8 | octet;
    return static_cast<int>(bits);
}

int ASN1Integer::getVersion() const {
    return fitsInt() && !isNegative() ? getIntValue() : kNoVersion;
}

ByteView ASN1Integer::getMagnitude() const {
    return magnitudeOf(getValue());
}

ByteString ASN1Integer::absoluteValue(ByteView content) {
    ByteString value(content);
    if (isNegativeContent(content)) {
        // -x is ~x + 1 in two's complement.
        unsigned carry = 1;
        for (size_t i = value.size(); i-- > 0;) {
            const unsigned sum = static_cast<u8>(~value[i]) + carry;
            value[i] = static_cast<u8>(sum);
            carry = sum >> 8;
        }
    }
    size_t zeros = 0;
    while (zeros + 1 < value.size() && value[zeros] == 0) ++zeros;
    return ByteString(value.view().from(zeros));
}

ByteView ASN1Integer::magnitudeOf(ByteView content) {
    return content.size() > 1 && (content.front() == 0x00 || content.front() == 0xFF) ? content.from(1) : content;
}

}  // namespace Halyard
