#pragma once

#include "ASN1/ASN1Object.h"

namespace Halyard {

/// UTF8String. The UCS-2 of its accessors has the low octet first, as in UUnicode.
class ASN1UTF8String : public ASN1Object {
public:
    ASN1UTF8String() : ASN1Object(kType) {}

    /// 1, and an empty value, for an odd length.
    int setUnicode(ByteView ucs2);
    /// Covers ASCII, Hangul syllables and jamo, and kana; every other octet becomes one '?'.
    const ByteString& getUnicode();

private:
    static constexpr ASN1Type kType{Tag::Utf8String, "ASN1UTF8String", "Tag(%0x2d) is not ASN1_TAG_UTF8STRING"};
};

}  // namespace Halyard
