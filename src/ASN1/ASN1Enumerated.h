/*
 * Gives ENUMERATED its own tag and error texts, and leaves the rest to ASN1Integer.
 */
#pragma once

#include "ASN1/ASN1Integer.h"

namespace Halyard {

class ASN1Enumerated : public ASN1Integer {
public:
    ASN1Enumerated() : ASN1Integer(kType) {}

private:
    static constexpr ASN1Type kType{Tag::Enumerated, "ASN1Enumerated", "TagType(%d) is not ASN1_TAG_ENUMERATED."};
};

}  // namespace Halyard
