#pragma once

#include "ASN1Pkix/x509/RCertificate.h"
#include "NvProcess/ProcessBase.h"

namespace Halyard {

/// How a name that cannot be printed is reported: the site, and the text.
struct NameFailure {
    const char* what;
    const char* message;
};

/// What the readers of certificates, CRLs and envelopes report for an issuer name that cannot be printed.
inline constexpr NameFailure kDnStringFailure{"UDNSettings::RDN2Str", "Make DN String failed."};

/// The field reads that PCertUtil and PCertUtil2 share. Each ends a getter; a field that cannot be read gives status 2.
class CertReaderBase : public ProcessBase {
protected:
    CertReaderBase(const char* className, const NameFailure& nameFailure)
        : ProcessBase(className), m_nameFailure(&nameFailure) {}

    const ByteString& textOf(const RRDNSequence& name, Site site = {});
    const ByteString& oidOf(RAlgorithmIdentifier& algorithm, const char* what, Site site = {});
    /// A view into `keyInfo`.
    ByteView keyOf(RSubjectPublicKeyInfo& keyInfo, Site site = {});

private:
    const NameFailure* m_nameFailure;
};

}  // namespace Halyard
