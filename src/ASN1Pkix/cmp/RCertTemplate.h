#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/cmp/ROptionalValidity.h"
#include "ASN1Pkix/name/RRDNSequence.h"
#include "ASN1Pkix/x509/RExtensions.h"
#include "ASN1Pkix/x509/RSubjectPublicKeyInfo.h"

namespace Halyard {

/// CertTemplate ::= SEQUENCE {                                       (RFC 4211, 5)
///     version       [0] IMPLICIT INTEGER OPTIONAL,
///     serialNumber  [1] IMPLICIT INTEGER OPTIONAL,
///     signingAlg    [2] IMPLICIT AlgorithmIdentifier OPTIONAL,
///     issuer        [3] EXPLICIT Name OPTIONAL,
///     validity      [4] IMPLICIT OptionalValidity OPTIONAL,
///     subject       [5] EXPLICIT Name OPTIONAL,
///     publicKey     [6] IMPLICIT SubjectPublicKeyInfo OPTIONAL,
///     issuerUID     [7] IMPLICIT BIT STRING OPTIONAL,
///     subjectUID    [8] IMPLICIT BIT STRING OPTIONAL,
///     extensions    [9] IMPLICIT Extensions OPTIONAL }
class RCertTemplate : public SETCodeBase {
public:
    static constexpr unsigned kHasVersion = 0x001;
    static constexpr unsigned kHasSerialNumber = 0x002;
    static constexpr unsigned kHasSigningAlg = 0x004;
    static constexpr unsigned kHasIssuer = 0x008;
    static constexpr unsigned kHasValidity = 0x010;
    static constexpr unsigned kHasSubject = 0x020;
    static constexpr unsigned kHasPublicKey = 0x040;
    static constexpr unsigned kHasIssuerUID = 0x080;
    static constexpr unsigned kHasSubjectUID = 0x100;
    static constexpr unsigned kHasExtensions = 0x200;

    RCertTemplate() : SETCodeBase("RCertTemplate") {}

    /// The content octets as the certificate has them, sign included.
    void setSerialNumber(ByteView content);
    int setIssuer(RRDNSequence& name) { return markPresent(kHasIssuer, copyMember(m_issuer, "m_issuer", name)); }
    int setSubject(RRDNSequence& name) { return markPresent(kHasSubject, copyMember(m_subject, "m_subject", name)); }
    int setPublicKey(ByteView publicKeyInfo);

    ASN1Integer m_version;
    ASN1Integer m_serialNumber;
    RAlgorithmIdentifier m_signingAlg;
    RRDNSequence m_issuer;
    ROptionalValidity m_validity;
    RRDNSequence m_subject;
    RSubjectPublicKeyInfo m_publicKey;
    ASN1BitString m_issuerUID;
    ASN1BitString m_subjectUID;
    RExtensions m_extensions;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
