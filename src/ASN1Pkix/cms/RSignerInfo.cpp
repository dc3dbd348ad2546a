/*
 * Reads and writes one signer's record of a CMS signed message. decode takes the components in DER
 * order through a SequenceReader, which carries the outcome to result(), and encode mirrors that
 * order. Presence bits tie the two to the setters: they tell which of the optional attributes
 * exist.
 */
#include "ASN1Pkix/cms/RSignerInfo.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RSignerInfo::setSignedAttres(RAttributes& attributes) {
    return markPresent(kHasSignedAttrs, copyMember(m_signedAttrs, "m_signedAttrs", attributes));
}

int RSignerInfo::setUnsignedAttrs(RAttributes& attributes) {
    return markPresent(kHasUnsignedAttrs, copyMember(m_unsignedAttrs, "m_unsignedAttrs", attributes));
}

int RSignerInfo::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    // Five components are mandatory; with both kinds of attributes there are seven.
    in.atLeast(5);
    in.field(m_version, "m_version", Tag::Integer, {.tag = 5, .decode = 4});
    // No tag is named, since a CHOICE may start with either a SEQUENCE or a [0].
    in.field(m_sid, "m_sid", {.decode = 7});
    in.field(m_digestAlgorithm, "m_digestAlgorithm", Tag::Sequence, {.tag = 10, .decode = 9});
    in.optional(kHasSignedAttrs, m_signedAttrs, "m_signedAttrs", implicitTag(0), {.decode = 12});
    in.field(m_signatureAlgorithm, "m_signatureAlgorithm", Tag::Sequence, {.tag = 15, .decode = 14});
    in.field(m_signature, "m_signature", Tag::OctetString, {.tag = 18, .decode = 17});
    in.optional(kHasUnsignedAttrs, m_unsignedAttrs, "m_unsignedAttrs", implicitTag(1), {.decode = 20});
    return in.result();
}

int RSignerInfo::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    // The setters copy attributes without tagging them, so the context tags are put on before the
    // fields are written. A digest over signedAttrs uses the SET OF tag, not this [0] (RFC 5652,
    // 5.4).
    m_signedAttrs.setImplicitTag(0);
    m_unsignedAttrs.setImplicitTag(1);
    out.field(m_version, "m_version", 1);
    out.field(m_sid, "m_sid", 2);
    out.field(m_digestAlgorithm, "m_digestAlgorithm", 3);
    out.optional(kHasSignedAttrs, m_signedAttrs, "m_signedAttrs", 4);
    out.field(m_signatureAlgorithm, "m_signatureAlgorithm", 5);
    out.field(m_signature, "m_signature", 6);
    out.optional(kHasUnsignedAttrs, m_unsignedAttrs, "m_unsignedAttrs", 7);
    return out.finish();
}

}  // namespace Halyard
