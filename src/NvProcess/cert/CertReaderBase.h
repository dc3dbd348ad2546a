#pragma once

#include "ASN1Pkix/x509/RCertificate.h"
#include "NvProcess/ProcessBase.h"

namespace Halyard {

/// The field reads that PCertUtil and PCertUtil2 share. Each ends a getter; a field that cannot be read gives status 2.
class CertReaderBase : public ProcessBase {
protected:
    /// How a reader reports a name that cannot be printed.
    struct NameFailure {
        const char* what;
        const char* message;
    };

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
