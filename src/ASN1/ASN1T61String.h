#pragma once

#include "ASN1/ASN1Object.h"

namespace Halyard {

/// T61String (TeletexString), held as plain octets.
class ASN1T61String : public ASN1Object {
public:
    ASN1T61String() : ASN1Object(kType) {}

private:
    static constexpr ASN1Type kType{Tag::T61String, "ASN1T61String", "TagType(%d) is not ASN1_TAG_T61STRING"};
};

}  // namespace Halyard
