/*
 * Reads and writes signed data whose third field comes in two forms. m_ucContentChoice records
 * which member holds it; the setters and the decoder update it, and the encoder follows it.
 */
#include "ASN1Pkix/cms/RSignedData.h"

#include <utility>

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

void RSignedData::setEncapContentInfo(REncapsulatedContentInfo info) {
    m_encapContentInfo = std::move(info);
    m_ucContentChoice = ContentChoice::EncapContentInfo;
}

int RSignedData::setContentInfo(RContentInfo& info) {
    const int result = copyMember(m_contentInfo, "m_contentInfo", info, CopySteps{.data = 2, .decode = 3});
    // Switched only on success, so a failed copy leaves the earlier form selected.
    if (result == 0) m_ucContentChoice = ContentChoice::ContentInfo;
    return result;
}

int RSignedData::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    // Six fields, two of them optional.
    in.atLeast(4, {.what = "nCount"});
    in.field(m_version, "m_version", Tag::Integer, {.tag = 5, .decode = 4});
    in.field(m_digestAlgorithms, "m_digestAlgorithms", Tag::Set, {.tag = 8, .decode = 7});
    // Taken undecoded, because both forms are a SEQUENCE and the tag cannot tell them apart.
    const ByteView content = in.take("encapContentInfo(or contentInfo)", Tag::Sequence, {.tag = 11});
    m_ucContentChoice = ContentChoice::EncapContentInfo;
    // The encapsulated form is tried first, and its failure is not yet an error: the same bytes go
    // to m_contentInfo. The ok() test skips both attempts once the reader has failed.
    if (in.ok() && m_encapContentInfo.fromASN1Object(content, copy) != 0) {
        if (const int step = decodeMember(m_contentInfo, "m_contentInfo", content, copy, 10)) return step;
        m_ucContentChoice = ContentChoice::ContentInfo;
    }
    in.optional(kHasCertificates, m_certificates, "m_certificates", implicitTag(0), {.decode = 13});
    in.optional(kHasCrls, m_crls, "m_crls", implicitTag(1), {.decode = 15});
    in.field(m_signerInfos, "m_signerInfos", Tag::Set, {.tag = 18, .decode = 17});
    return in.result();
}

int RSignedData::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_version, "m_version", 1);
    out.field(m_digestAlgorithms, "m_digestAlgorithms", 2);
    // One branch runs, so the step numbers go from 2 to either 3 or 4, then on to 5.
    if (m_ucContentChoice == ContentChoice::EncapContentInfo) {
        out.field(m_encapContentInfo, "m_encapContentInfo", 3);
    } else {
        out.field(m_contentInfo, "m_contentInfo", 4);
    }
    m_certificates.setImplicitTag(0);
    out.optional(kHasCertificates, m_certificates, "m_certificates", 5);
    out.optional(kHasCrls, m_crls, "m_crls", 6);
    out.field(m_signerInfos, "m_signerInfos", 7);
    return out.finish();
}

}  // namespace Halyard
