/*
 * Holds the parts of a signed and encrypted message. Five members are mandatory; the certificates
 * and revocation lists count as present only through their bits.
 */
#pragma once

#include <utility>

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/cms/RCertificateRevocationLists.h"
#include "ASN1Pkix/cms/RDigestAlgorithmIdentifiers.h"
#include "ASN1Pkix/cms/REncryptedContentInfo.h"
#include "ASN1Pkix/cms/RExtendedCertificatesAndCertificates.h"
#include "ASN1Pkix/cms/RRecipientInfos.h"
#include "ASN1Pkix/cms/RSignerInfos.h"

namespace Halyard {

/// SignedAndEnvelopedData ::= SEQUENCE {                             (RFC 2315, 11.1)
///     version               INTEGER,
///     recipientInfos        RecipientInfos,
///     digestAlgorithms      DigestAlgorithmIdentifiers,
///     encryptedContentInfo  EncryptedContentInfo,
///     certificates          [0] IMPLICIT ExtendedCertificatesAndCertificates OPTIONAL,
///     crls                  [1] IMPLICIT CertificateRevocationLists OPTIONAL,
///     signerInfos           SignerInfos }
class RSignedAndEnvelopedData : public SETCodeBase {
public:
    // Independent bits: 0x03 means that both optional fields are present.
    static constexpr unsigned kHasCertificates = 0x01;
    static constexpr unsigned kHasCrls = 0x02;

    RSignedAndEnvelopedData() : SETCodeBase("RSignedAndEnvelopedData") {}

    /// Move a large ciphertext in, or have `info` borrow it.
    void setEncryptContentInfo(REncryptedContentInfo info) { m_encryptedContentInfo = std::move(info); }
    // Copies the set, tags it [0] and marks it present, which a direct assignment to
    // m_certificates would not do in full.
    int setCertificates(RExtendedCertificatesAndCertificates& certificates);
    // No bit to mark, because the signers are mandatory.
    int setSignerInfos(RSignerInfos& signers) { return copyMember(m_signerInfos, "m_signerInfos", signers); }

    ASN1Integer m_version;
    // Comes before the digest algorithms, both here and in the encoding.
    RRecipientInfos m_recipientInfos;
    RDigestAlgorithmIdentifiers m_digestAlgorithms;
    REncryptedContentInfo m_encryptedContentInfo;
    RExtendedCertificatesAndCertificates m_certificates;
    // Has no setter here, so whoever fills it must also see to kHasCrls.
    RCertificateRevocationLists m_crls;
    RSignerInfos m_signerInfos;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
