#pragma once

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
    /// The content less one leading 00 or FF when more octets follow. The sign is lost: see isNegative.
    ByteView getMagnitude() const;
    bool isNegative() const { return !getValue().empty() && getValue().front() >= 0x80; }

protected:
    using ASN1Object::ASN1Object;

private:
    static constexpr ASN1Type kType{Tag::Integer, "ASN1Integer", "TagType(%d)is not ASN1_TAG_INTEGER"};
};

}  // namespace Halyard
