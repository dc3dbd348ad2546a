#pragma once

#include "ASN1/ASN1Object.h"

namespace Halyard {

/// BIT STRING. The content is the count of unused bits, then the bits, the first one topmost. The decoder joins the
/// segments of the constructed form (X.690 8.6.4) or refuses them, refuses a count above 7 (X.690 8.6.2.2) and clears
/// the unused bits that BER lets a sender set: a named bit there is no bit at all, so that whoever reads the bits sees
/// only those that the count admits.
class ASN1BitString : public ASN1Object {
public:
    ASN1BitString() : ASN1Object(kType) {}

    /// Whole octets, no bit unused.
    void setBitString(ByteView bits);
    /// A named bit list, whose trailing zero bits DER drops (X.690, 11.2.2). 1 when there are bits but none is set.
    int setNamedBits(ByteView bits);

    /// The octets after the count, the unused bits clear once decoded. An empty content gives status 1.
    ByteView getBitString();
    int unusedBits() const { return getValue().empty() ? 0 : getValue().front(); }

protected:
    int decode(ByteView der, Copy copy) override;

private:
    static constexpr u8 kMaxUnusedBits = 7;
    static constexpr ASN1Type kType{Tag::BitString, "ASN1BitString", "TagType(%d) is not ASN1_TAG_BITSTRING"};

    void store(u8 unused, ByteView bits);
    /// Joins the segments of the constructed form into the primitive form; false when they are not as X.690 8.6.4
    /// writes them.
    bool joinSegments();
};

}  // namespace Halyard
