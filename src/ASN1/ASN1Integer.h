#pragma once

#include <climits>

#include "ASN1/ASN1Object.h"

namespace Halyard {

/// INTEGER. getValue and setValue(ByteView) deal in the raw two's-complement content, sign included.
class ASN1Integer : public ASN1Object {
public:
    ASN1Integer() : ASN1Object(kType) {}

    using ASN1Object::setValue;
    void setValue(int value);
    /// Stores a big-endian magnitude as a non-negative DER INTEGER; no bytes give no content.
    void setUnsignedValue(ByteView magnitude);

    /// Whether getIntValue can tell the value: the content has one to four octets.
    bool fitsInt() const { return !getValue().empty() && getValue().size() <= sizeof(i32); }
    /// The value, or 0 when it does not fit.
    int getIntValue() const;
    /// A version number, which is never negative: the value, or kNoVersion when it is negative or does not fit an
    /// int, so that no such INTEGER reads as a small version that a check accepts.
    int getVersion() const;
    static constexpr int kNoVersion = INT_MAX;
    /// The content less one leading 00 or FF when more octets follow. The sign is lost: see isNegative.
    ByteView getMagnitude() const;
    /// The same of the content octets of an INTEGER.
    static ByteView magnitudeOf(ByteView content);
    /// Whether the content octets of an INTEGER, two's complement (X.690, 8.3.3), are of a negative number.
    static bool isNegativeContent(ByteView content) { return !content.empty() && content.front() >= 0x80; }
    /// The absolute value of the number that the content octets of an INTEGER write, unsigned, without leading zeros.
    static ByteString absoluteValue(ByteView content);
    bool isNegative() const { return isNegativeContent(getValue()); }

    /// Whether INTEGER content is as X.690 8.3.1 and 8.3.2 have it, for BER as for DER: one octet at least, and none
    /// that only repeats the sign of the next. A value then has one encoding, so that two INTEGERs are equal when
    /// their contents are, and two serial numbers when their magnitudes are.
    static bool isMinimal(ByteView content);

protected:
    using ASN1Object::ASN1Object;

    /// Refuses content that is not isMinimal.
    int decode(ByteView der, Copy copy) override;

private:
    static constexpr ASN1Type kType{Tag::Integer, "ASN1Integer", "TagType(%d)is not ASN1_TAG_INTEGER"};
};

}  // namespace Halyard
