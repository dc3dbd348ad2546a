#pragma once

#include "ASN1/ASN1RestrictedString.h"

namespace Halyard {

/// VisibleString, without the number and dollar signs, the grave accent, brackets and braces.
class ASN1VisibleString : public ASN1RestrictedString {
public:
    static constexpr Alphabet kAlphabet{R"( !"%&'()*+,-./:;<=>?@\^_|~)",
                                        "Char (%0x2d)does not in ASN1_TAG_VISIBLESTRING"};

    ASN1VisibleString() : ASN1RestrictedString(kType, kAlphabet) {}

private:
    static constexpr ASN1Type kType{Tag::VisibleString, "ASN1VisibleString",
                                    "Tag(%0x2d) is not ASN1_TAG_VISIBLESTRING"};
};

}  // namespace Halyard
