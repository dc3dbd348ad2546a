#pragma once

#include "ASN1/ASN1RestrictedString.h"

namespace Halyard {

/// IA5String, without its control characters.
class ASN1IA5String : public ASN1RestrictedString {
public:
    static constexpr Alphabet kAlphabet{R"( !"#$%&'()*+,-./:;<=>?@[\]^_`{|}~)", "Value(%x)is not ASN1IA5String"};

    ASN1IA5String() : ASN1RestrictedString(kType, kAlphabet) {}

private:
    static constexpr ASN1Type kType{Tag::Ia5String, "ASN1IA5String", "TagType(%d)is not ASN1_TAG_IA5STRING"};
};

}  // namespace Halyard
