/*
 * Reads and writes the type, algorithm and optional ciphertext of encrypted content. On reading,
 * the ciphertext may be one string or a series of segments; both forms end up in the same member
 * under the same presence bit, and writing uses that member alone.
 */
#include "ASN1Pkix/cms/REncryptedContentInfo.h"

#include <utility>

#include "ASN1/ASN1Sequence.h"
#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

void REncryptedContentInfo::setEncryptedContent(ByteString&& ciphertext) {
    m_encryptedContent.adoptValue(std::move(ciphertext));
    m_ucBitMask |= kHasEncryptedContent;
}

int REncryptedContentInfo::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(2, {.what = "nCount", .message = "At least 2 component is required."});
    in.field(m_contentType, "m_contentType", Tag::Oid, {.tag = 5, .decode = 4});
    in.field(m_contentEncryptionAlgorithm, "m_contentEncryptionAlgorithm", Tag::Sequence, {.tag = 8, .decode = 7});
    if (!in.nextIs(tagged(0))) return in.result();

    const ByteView content = in.take("m_encryptedContent", tagged(0), {});
    // The constructed bit tells the two forms apart: the tag byte 80 is a single string, A0 a
    // series of OCTET STRINGs.
    const int step = (content.front() & ber::kConstructed) != 0
                         ? joinSegments(content)
                         : markPresent(kHasEncryptedContent,
                                       decodeMember(m_encryptedContent, "m_encryptedContent", content, copy, 12));
    // Returned before the check for leftovers, so that an error in the ciphertext itself is the
    // one reported.
    if (step != 0) return step;
    in.nothingLeft(13);
    return in.result();
}

// The result owns its bytes even if the caller asked for views, because segments are separated by
// their headers and so do not lie next to each other in the input.
int REncryptedContentInfo::joinSegments(ByteView der) {
    ASN1Sequence segments;
    segments.m_ucImplicit = true;
    if (const int step = decodeMember(segments, "m_encryptedContent2", der, Copy::No, 10)) return step;

    ByteString ciphertext;
    // The whole element is an upper bound, since headers drop out: the segments 04 02 AA BB and 04
    // 01 CC take 7 bytes and yield 3.
    ciphertext.reserve(der.size());
    for (const ByteView segment : segments) {
        ASN1OctetString octets;
        if (const int step = decodeMember(octets, "octString", segment, Copy::No, 11)) return step;
        ciphertext += octets.getValue();
    }
    // Reached only when every segment has decoded, so a bad one leaves the member untouched.
    setEncryptedContent(std::move(ciphertext));
    return 0;
}

int REncryptedContentInfo::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_contentType, "m_contentType", 1);
    out.field(m_contentEncryptionAlgorithm, "m_contentEncryptionAlgorithm", 2);
    out.optional(kHasEncryptedContent, m_encryptedContent, "m_encryptedContent", 3);
    return out.finish();
}

}  // namespace Halyard
