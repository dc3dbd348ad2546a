/*
 * Fills, reads and writes the five fields of an enveloped message. The setters for the optional
 * parts copy the value in and hand the copy's result to markPresent, so presence is tied to the
 * outcome. The decoder and the encoder then walk the fields in the same order.
 */
#include "ASN1Pkix/cms/REnvelopedData.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int REnvelopedData::setOriginatorInfo(ROriginatorInfo& originator) {
    const int result = copyMember(m_originatorInfo, "m_originatorInfo", originator);
    // Set after the copy, so that the member carries [0] whatever tag the source had.
    m_originatorInfo.setImplicitTag(0);
    return markPresent(kHasOriginatorInfo, result);
}

int REnvelopedData::setUnprotectedAttrs(RAttributes& attributes) {
    return markPresent(kHasUnprotectedAttrs, copyMember(m_unprotectedAttrs, "m_unprotectedAttrs", attributes));
}

int REnvelopedData::setVersion(int version) {
    constexpr int kHighestVersion = 4;
    enter();
    // A refused value leaves m_version as it was: 4 is stored, 5 returns code 1.
    if (version < 0 || version > kHighestVersion) return fail(1, "version", "Data version is incorrect.");
    m_version.setValue(version);
    return 0;
}

int REnvelopedData::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    // Five fields less the two optional ones.
    in.atLeast(3, {.what = "nCount", .message = "At least 3 components is required."});
    in.field(m_version, "m_version", Tag::Integer, {.tag = 5, .decode = 4});
    in.optional(kHasOriginatorInfo, m_originatorInfo, "m_originatorInfo", implicitTag(0), {.decode = 7});
    in.field(m_recipientInfos, "m_recipientInfos", Tag::Set, {.tag = 10, .decode = 9});
    in.field(m_encryptedContentInfo, "m_encryptedContentInfo", Tag::Sequence, {.tag = 13, .decode = 12});
    in.optional(kHasUnprotectedAttrs, m_unprotectedAttrs, "m_unprotectedAttrs", implicitTag(1), {.decode = 15});
    return in.result();
}

int REnvelopedData::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    // setUnprotectedAttrs leaves the tag alone, so [1] is put on here; this also covers attributes
    // assigned straight to the public member.
    m_unprotectedAttrs.setImplicitTag(1);
    out.field(m_version, "m_version", 1);
    out.optional(kHasOriginatorInfo, m_originatorInfo, "m_originatorInfo", 2);
    out.field(m_recipientInfos, "m_recipientInfos", 3);
    out.field(m_encryptedContentInfo, "m_encryptedContentInfo", 4);
    out.optional(kHasUnprotectedAttrs, m_unprotectedAttrs, "m_unprotectedAttrs", 5);
    return out.finish();
}

}  // namespace Halyard
