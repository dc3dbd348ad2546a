#include "ASN1Pkix/vid/RIdentifyData.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/name/RAttributeTypeAndValue.h"

namespace Halyard {

int RIdentifyData::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(1, {.what = "nCount"});
    in.field(m_realName, "m_realName", Tag::Utf8String, {.tag = 5, .decode = 4});
    m_userInfo.clear();
    // SEQUENCE OF: every element is an AttributeTypeAndValue, though only the first is used.
    if (in.optional(kHasUserInfo, m_userInfo, "m_userInfo", Tag::Sequence, {.decode = 7})) {
        for (const ByteView element : m_userInfo) {
            RAttributeTypeAndValue attribute;
            if (attribute.fromASN1Object(element, Copy::No) != 0) in.fail(8, "m_userInfo", attribute);
        }
    }
    // Components after userInfo belong to later forms of the record and are passed over, as is a second component
    // that is not a SEQUENCE.
    in.restMayFollow();
    return in.result();
}

}  // namespace Halyard
