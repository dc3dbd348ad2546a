/*
 * Pairs a content type with an optional content under [0]. The content is either held as an
 * encoded element or borrowed as an object that is encoded on the spot, and the setter called last
 * wins. Decoding drops a borrowed object.
 */
#include "ASN1Pkix/cms/RContentInfo.h"

#include "ASN1/ASN1Sequence.h"
#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

void RContentInfo::setContent(ByteView der, Copy copy) {
    m_content.assign(der, copy);
    m_borrowedContent = nullptr;
    m_ucBitMask |= kHasContent;
}

void RContentInfo::borrowContent(ASN1Value& content) {
    // Sets the presence bit and replaces the old bytes with none. It has to come first, because it
    // also clears the pointer.
    setContent({});
    m_borrowedContent = &content;
}

int RContentInfo::decode(ByteView der, Copy copy) {
    m_borrowedContent = nullptr;
    SequenceReader in(*this, der, copy);
    in.atLeast(1);
    in.field(m_contentType, "m_contentType", Tag::Oid, {.tag = 5, .decode = 4, .what = "m_contentType"});
    if (!in.hasSpare()) return in.result();
    const ByteView wrapper = in.take("m_content", tagged(0), {.tag = 10});
    if (!in.ok()) return in.result();

    // The [0] wrapper is read like a sequence with a replaced tag to reach what it holds; explicit
    // tagging allows exactly one element.
    ASN1Sequence content;
    content.m_ucImplicit = true;
    if (const int step = decodeMember(content, "asnSeqContent", wrapper, Copy::No, 7)) return step;
    if (content.count() != 1) return fail(8, "asnSeqContent", "asnSeqContent does not have 1 component.");
    setContent(content[0], copy);
    return in.result();
}

int RContentInfo::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_contentType, "m_contentType", 1);
    // Tested first because the presence bit is set for a borrowed object too, while m_content is
    // then empty.
    if (m_borrowedContent) {
        out.wrapped(0, *m_borrowedContent, "asnSeqContent", 2);
    } else if (has(kHasContent)) {
        out.wrapped(0, m_content.view());
    }
    return out.finish();
}

}  // namespace Halyard
