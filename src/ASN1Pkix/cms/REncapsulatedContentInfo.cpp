/*
 * Reads and writes a content type with its optional content in an OCTET STRING. The presence bit,
 * not the length, marks the content as there, so setting an empty one still raises it.
 */
#include "ASN1Pkix/cms/REncapsulatedContentInfo.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

void REncapsulatedContentInfo::setContent(ByteView content, Copy copy) {
    m_eContent.setValue(content, copy);
    m_ucBitMask |= kHasEContent;
}

int REncapsulatedContentInfo::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(1, {.what = "nCount"});
    in.field(m_eContentType, "m_eContentType", Tag::Oid, {.tag = 5, .decode = 4});
    in.trailing(kHasEContent, m_eContent, "m_eContent", tagged(0), {.tag = 8, .decode = 7});
    return in.result();
}

int REncapsulatedContentInfo::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_eContentType, "m_eContentType", 1);
    // The [0] wrapper comes from the explicit tag that the constructor set on the member, so none
    // is added here.
    out.optional(kHasEContent, m_eContent, "m_eContent", 2);
    return out.finish();
}

}  // namespace Halyard
