#pragma once

#include <optional>

#include "ASN1Pkix/name/PreparedName.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "ASN1Pkix/x509/extensions/RAuthorityKeyIdentifier.h"
#include "CryptoCore/hash/DigestMemo.h"
#include "NvProcess/keys/KeyTypes.h"

namespace Halyard {

/// How a certificate identifies its issuer: its authorityKeyIdentifier, read once however many candidates it is held
/// against.
struct AuthorityId {
    RAuthorityKeyIdentifier record;
    RRDNSequence issuerName;  ///< the last directoryName of authorityCertIssuer
    /// The issuerName prepared, the first time it is compared.
    const PreparedName& preparedIssuerName() const {
        if (!prepared) prepared.emplace(issuerName);
        return *prepared;
    }
    mutable std::optional<PreparedName> prepared;
};

/// A certificate of a path, and what the validator has learnt of it. It stays where it was made, because its decoded
/// form points into its octets.
class CertInfo {
public:
    explicit CertInfo(ByteView der) : m_cert(der) {}
    CertInfo(const CertInfo&) = delete;
    CertInfo& operator=(const CertInfo&) = delete;

    /// Fills m_record the first time. After a failure m_record has the error text.
    bool decode() {
        if (!m_isDecoded) m_isDecoded = m_record.fromASN1Object(m_cert, Copy::No) == 0;
        return m_isDecoded;
    }

    const RTBSCertificate& tbs() const { return m_record.m_tbsCertificate; }
    i64 notBefore() const { return tbs().m_validity.m_notBefore.m_time; }
    i64 notAfter() const { return tbs().m_validity.m_notAfter.m_time; }
    /// The same as a text shows them: the dates as written, before 1970 and after 2038 too.
    i64 printedNotBefore() const { return tbs().m_validity.m_notBefore.printedTime(); }
    i64 printedNotAfter() const { return tbs().m_validity.m_notAfter.printedTime(); }
    /// Asked at several steps of a path; its names are compared once, after the decode. An empty subject names no one
    /// (RFC 5280, 4.1.2.6), so a certificate with one is never self-issued.
    bool isSelfIssued() const;
    /// The names, prepared the first time they are compared (after the decode) and kept: a certificate is held against
    /// many candidates.
    const PreparedName& preparedSubject() const;
    const PreparedName& preparedIssuer() const;
    PublicKeySource publicKey();
    /// The digests of the to-be-signed part, each hashed once however many candidate issuers are tried.
    DigestMemo& signedPartDigests() const { return m_signedPartDigests; }

    const ByteString m_cert;
    RCertificate m_record;

    // The values of extensions, empty when absent. Of a root only m_crlDPs is read.
    ByteString m_keyUsage;
    ByteString m_certPolicies;
    ByteString m_policyMappings;
    ByteString m_subjectAltName;
    ByteString m_basicConstraints;
    ByteString m_nameConstraints;
    ByteString m_policyConstraints;
    ByteString m_extKeyUsage;
    ByteString m_crlDPs;

    /// Whether there is a nameConstraints extension, whose value may be empty all the same.
    bool m_hasNameConstraints = false;
    ByteString m_ocspURL;
    std::optional<int> m_nInhibitAnyPolicy;
    bool m_isExtKeyUsageCritical = false;
    /// The authorityKeyIdentifier, once the validator has read it (after the decode): none when there is none.
    std::optional<std::optional<AuthorityId>> m_authorityId;

private:
    bool m_isDecoded = false;
    mutable std::optional<bool> m_isSelfIssued;
    mutable std::optional<PreparedName> m_preparedSubject;
    mutable std::optional<PreparedName> m_preparedIssuer;
    mutable DigestMemo m_signedPartDigests;
};

/// A SkipCerts or a pathLenConstraint; none when it is negative or empty. What is beyond an int is beyond every path.
std::optional<int> certificateCountOf(const ASN1Integer& value);

}  // namespace Halyard
