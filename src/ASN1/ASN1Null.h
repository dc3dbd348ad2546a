#pragma once

#include "ASN1/ASN1Object.h"

namespace Halyard {

class ASN1Null : public ASN1Object {
public:
    static constexpr u8 kDer[] = {0x05, 0x00};

    ASN1Null() : ASN1Object(kType) {}

private:
    static constexpr ASN1Type kType{Tag::Null, "ASN1Null", "TagType(%d)is not ASN1_TAG_NULLTAG"};
};

}  // namespace Halyard
