#pragma once

#include "ASN1/ASN1Object.h"

namespace Halyard {

/// OCTET STRING. The segments of a constructed encoding are joined, whatever the copy flag; a bad segment gives 3.
class ASN1OctetString : public ASN1Object {
public:
    ASN1OctetString() : ASN1Object(kType) {}

    /// The DER of an OCTET STRING with this content.
    static ByteString derOf(ByteView content);

    using ASN1Object::setValue;
    void setValue(ByteView content, Copy copy) { m_bsValue.assign(content, copy); }

protected:
    int decode(ByteView der, Copy copy) override;

private:
    static constexpr ASN1Type kType{Tag::OctetString, "ASN1OctetString", "TagType(%d)is not ASN1_TAG_OCTETSTRING"};

    int extractValue();
};

}  // namespace Halyard
