#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/ctl/RSubjectUsage.h"
#include "ASN1Pkix/ctl/RTrustedSubjects.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"
#include "ASN1Pkix/x509/RExtensions.h"
#include "ASN1Pkix/x509/RTime.h"

namespace Halyard {

/// The content of a signed list of trusted root certificates.
///
/// CertificateTrustList ::= SEQUENCE {
///     version           INTEGER DEFAULT 1,
///     subjectUsage      SubjectUsage,
///     listIdentifier    OCTET STRING OPTIONAL,
///     sequenceNumber    INTEGER,
///     thisUpdate        Time,
///     nextUpdate        Time,
///     subjectAlgorithm  AlgorithmIdentifier,
///     trustedSubjects   TrustedSubjects OPTIONAL,
///     extensions        Extensions OPTIONAL }
class RCertificateTrustList : public SETCodeBase {
public:
    static constexpr unsigned kHasListIdentifier = 0x02;
    static constexpr unsigned kHasTrustedSubjects = 0x04;
    static constexpr unsigned kHasExtensions = 0x08;

    RCertificateTrustList() : SETCodeBase("RCertificateTrustList") {}

    /// The magnitude. Status 1 for a negative number, 2 for zero.
    ByteView getSequenceNumber();

    ASN1Integer m_version;
    RSubjectUsage m_subjectUsage;
    ASN1OctetString m_listIdentifier;
    ASN1Integer m_SequenceNumber;
    RTime m_thisUpdate;
    RTime m_NextUpdate;
    RAlgorithmIdentifier m_subjectAlgorithm;
    RTrustedSubjects m_trustedSubjects;
    RExtensions m_extensions;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
