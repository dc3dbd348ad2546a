#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/cms/RCertificateRevocationLists.h"
#include "ASN1Pkix/cms/RCertificateSet.h"
#include "ASN1Pkix/cms/RContentInfo.h"
#include "ASN1Pkix/cms/RDigestAlgorithmIdentifiers.h"
#include "ASN1Pkix/cms/REncapsulatedContentInfo.h"
#include "ASN1Pkix/cms/RSignerInfos.h"

namespace Halyard {

/// SignedData ::= SEQUENCE {                                         (RFC 5652, 5.1; RFC 2315, 9.1)
///     version           INTEGER,
///     digestAlgorithms  DigestAlgorithmIdentifiers,
///     encapContentInfo  EncapsulatedContentInfo,  -- in PKCS#7: contentInfo ContentInfo
///     certificates      [0] IMPLICIT CertificateSet OPTIONAL,
///     crls              [1] IMPLICIT CertificateRevocationLists OPTIONAL,
///     signerInfos       SignerInfos }
class RSignedData : public SETCodeBase {
public:
    static constexpr unsigned kHasCertificates = 0x01;
    static constexpr unsigned kHasCrls = 0x02;

    /// Which member is the third field. For a content that is an OCTET STRING the two forms are the same bytes, and
    /// the decoder takes the encapsulated one.
    enum class ContentChoice : u8 { EncapContentInfo, ContentInfo };

    RSignedData() : SETCodeBase("RSignedData") {}

    void setVersion(int version) { m_version.setValue(version); }
    /// Move a large content in, or have `info` borrow it.
    void setEncapContentInfo(REncapsulatedContentInfo info);
    /// Always copies; 3 when the content is not exactly one element.
    int setContentInfo(RContentInfo& info);
    int setSignerInfos(RSignerInfos& signers) { return copyMember(m_signerInfos, "m_signerInfos", signers); }

    ContentChoice m_ucContentChoice = ContentChoice::EncapContentInfo;
    ASN1Integer m_version;
    RDigestAlgorithmIdentifiers m_digestAlgorithms;
    REncapsulatedContentInfo m_encapContentInfo;
    RContentInfo m_contentInfo;
    RCertificateSet m_certificates;
    RCertificateRevocationLists m_crls;
    RSignerInfos m_signerInfos;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
