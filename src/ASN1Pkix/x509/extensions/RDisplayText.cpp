#include "ASN1Pkix/x509/extensions/RDisplayText.h"

#include "ASN1/ASN1BMPString.h"
#include "ASN1/ASN1IA5String.h"
#include "ASN1/ASN1UTF8String.h"
#include "ASN1/ASN1VisibleString.h"

namespace Halyard {

const ByteString& RDisplayText::getIA5String() {
    return contentAs(ASN1IA5String(), "asnIA5String", m_bsChoice);
}

const ByteString& RDisplayText::getVisibleString() {
    return contentAs(ASN1VisibleString(), "asnVisibleString", m_bsChoice);
}

const ByteString& RDisplayText::getBMPString() {
    return contentAs(ASN1BMPString(), "asnBMPString", m_bsChoice);
}

const ByteString& RDisplayText::getUTF8String() {
    return contentAs(ASN1UTF8String(), "asnUTF8String", m_bsChoice);
}

int RDisplayText::decode(ByteView der, Copy) {
    ASN1Object element;
    if (const int step = decodeMember(element, "asnObj", der, Copy::No, 1)) return step;

    switch (element.m_ucTaggedType == TagMode::None ? element.m_ucPrimitiveTag : Tag::None) {
        case Tag::Ia5String: m_ucBitMask = kIa5String; break;
        case Tag::VisibleString: m_ucBitMask = kVisibleString; break;
        case Tag::BmpString: m_ucBitMask = kBmpString; break;
        case Tag::Utf8String: m_ucBitMask = kUtf8String; break;
        default: return fail(2, "Tag", "Unknown tag is chosen.");
    }
    m_bsChoice = der;
    return 0;
}

}  // namespace Halyard
