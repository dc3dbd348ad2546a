#pragma once

#include "ASN1/ASN1RestrictedString.h"

namespace Halyard {

/// PrintableString (X.680, 41.4).
class ASN1PrintableString : public ASN1RestrictedString {
public:
    static constexpr Alphabet kAlphabet{" '()+,-./:=?", "Value(%x)is not ASN1PrintableString"};

    ASN1PrintableString() : ASN1RestrictedString(kType, kAlphabet) {}

private:
    static constexpr ASN1Type kType{Tag::PrintableString, "ASN1PrintableString",
                                    "TagType(%d)is not ASN1_TAG_PRINTABLESTRING"};
};

}  // namespace Halyard
