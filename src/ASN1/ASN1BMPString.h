#pragma once

#include "ASN1/ASN1Object.h"

namespace Halyard {

/// BMPString: UCS-2 with the high octet first, held as plain octets.
class ASN1BMPString : public ASN1Object {
public:
    ASN1BMPString() : ASN1Object(kType) {}

private:
    static constexpr ASN1Type kType{Tag::BmpString, "ASN1BMPString", "TagType(%d) is not ASN1_TAG_BMPSTRING"};
};

}  // namespace Halyard
