/*
 * Accepts one of four string types and keeps the whole element, recording the alternative in
 * m_ucBitMask.
 */
#include "ASN1Pkix/x509/extensions/RDisplayText.h"

#include "ASN1/ASN1Object.h"

namespace Halyard {

int RDisplayText::decode(ByteView der, Copy) {
    ASN1Object element;
    if (const int step = decodeMember(element, "asnObj", der, Copy::No, 1)) return step;

    // An element under another tag has no string type to go by, so Tag::None sends it to the
    // default case.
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
