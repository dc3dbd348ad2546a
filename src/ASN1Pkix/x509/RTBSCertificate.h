#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/name/RRDNSequence.h"
#include "ASN1Pkix/x509/RExtensions.h"
#include "ASN1Pkix/x509/RSubjectPublicKeyInfo.h"
#include "ASN1Pkix/x509/RValidity.h"

namespace Halyard {

/// TBSCertificate ::= SEQUENCE {                                     (RFC 5280, 4.1.2)
///     version               [0] EXPLICIT Version DEFAULT v1,
///     serialNumber          CertificateSerialNumber,
///     signature             AlgorithmIdentifier,
///     issuer                Name,
///     validity              Validity,
///     subject               Name,
///     subjectPublicKeyInfo  SubjectPublicKeyInfo,
///     issuerUniqueID        [1] IMPLICIT UniqueIdentifier OPTIONAL,
///     subjectUniqueID       [2] IMPLICIT UniqueIdentifier OPTIONAL,
///     extensions            [3] EXPLICIT Extensions OPTIONAL }
class RTBSCertificate : public SETCodeBase {
public:
    static constexpr unsigned kHasVersion = 0x01;
    static constexpr unsigned kHasIssuerUniqueID = 0x02;
    static constexpr unsigned kHasSubjectUniqueID = 0x04;
    static constexpr unsigned kHasExtensions = 0x08;

    RTBSCertificate() : SETCodeBase("RTBSCertificate") { setDefaultVersion(); }

    /// Without its sign octet; m_serialNumber has the content as received.
    ByteView getSerialNumber() const { return m_serialNumber.getMagnitude(); }

    ASN1Integer m_version;  ///< 0 when absent
    ASN1Integer m_serialNumber;
    RAlgorithmIdentifier m_signature;
    RRDNSequence m_issuer;
    RValidity m_validity;
    RRDNSequence m_subject;
    RSubjectPublicKeyInfo m_subjectPublicKeyInfo;
    // These three get their tags from the decoder, or from whoever fills them.
    ASN1BitString m_issuerUniqueID;
    ASN1BitString m_subjectUniqueID;
    RExtensions m_extensions;  ///< empty when absent

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;

    void setDefaultVersion();
};

}  // namespace Halyard
