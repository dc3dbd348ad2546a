/*
 * Reads and writes an encrypted-data message: a version, the encrypted content and optional
 * unprotected attributes. The nested content record deals with the ciphertext, while this one
 * keeps the order of the components and the presence bit of the attributes.
 */
#include "ASN1Pkix/cms/REncryptedData.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int REncryptedData::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    // The version and the encrypted content are mandatory; a third component is needed just for
    // attributes.
    in.atLeast(2, {.what = "nCount", .message = "At least 2 component is required."});
    in.field(m_version, "m_version", Tag::Integer,
             {.tag = 5, .decode = 4, .message = "version is not ASN1_TAG_INTEGER."});
    in.field(m_encryptedContentInfo, "m_encryptedContentInfo", Tag::Sequence,
             {.tag = 8, .decode = 7, .message = "encryptedContentInfo is not ASN1_TAG_SEQUENCE."});
    // The attributes are recognised by [1], which stands in place of their SET tag.
    in.optional(kHasUnprotectedAttrs, m_unprotectedAttrs, "m_unprotectedAttrs", implicitTag(1), {.decode = 10});
    return in.result();
}

int REncryptedData::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_version, "m_version", 1);
    out.field(m_encryptedContentInfo, "m_encryptedContentInfo", 2);
    out.optional(kHasUnprotectedAttrs, m_unprotectedAttrs, "m_unprotectedAttrs", 3);
    return out.finish();
}

}  // namespace Halyard
