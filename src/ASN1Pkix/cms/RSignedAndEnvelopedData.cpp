/*
 * Reads and writes a message that is both signed and encrypted. Its seven fields keep one order in
 * both directions, and the two optional ones sit before the signers.
 */
#include "ASN1Pkix/cms/RSignedAndEnvelopedData.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RSignedAndEnvelopedData::setCertificates(RExtendedCertificatesAndCertificates& certificates) {
    const int result = copyMember(m_certificates, "m_certificates", certificates);
    // Tagged after the copy, so that a tag brought along from the source does not remain.
    m_certificates.setImplicitTag(0);
    return markPresent(kHasCertificates, result);
}

int RSignedAndEnvelopedData::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    // Seven fields less two optional ones.
    in.atLeast(5, {.what = "nCount"});
    in.field(m_version, "m_version", Tag::Integer, {.tag = 5, .decode = 4});
    // This field and the next are both SETs, so the tag check cannot notice a swap; the order of
    // these two calls matters.
    in.field(m_recipientInfos, "m_recipientInfos", Tag::Set, {.tag = 8, .decode = 7});
    in.field(m_digestAlgorithms, "m_digestAlgorithms", Tag::Set, {.tag = 11, .decode = 10});
    in.field(m_encryptedContentInfo, "m_encryptedContentInfo", Tag::Sequence, {.tag = 14, .decode = 13});
    in.optional(kHasCertificates, m_certificates, "m_certificates", implicitTag(0), {.decode = 16});
    in.optional(kHasCrls, m_crls, "m_crls", implicitTag(1), {.decode = 18});
    // Its SET tag differs from [0] and [1], so the signers are found even when one or both
    // optional fields are absent.
    in.field(m_signerInfos, "m_signerInfos", Tag::Set, {.tag = 21, .decode = 20});
    return in.result();
}

int RSignedAndEnvelopedData::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_version, "m_version", 1);
    out.field(m_recipientInfos, "m_recipientInfos", 2);
    out.field(m_digestAlgorithms, "m_digestAlgorithms", 3);
    out.field(m_encryptedContentInfo, "m_encryptedContentInfo", 4);
    out.optional(kHasCertificates, m_certificates, "m_certificates", 5);
    out.optional(kHasCrls, m_crls, "m_crls", 6);
    out.field(m_signerInfos, "m_signerInfos", 7);
    return out.finish();
}

}  // namespace Halyard
