/*
 * Shared endings for getters that read a certificate field. Each reads the field first and its
 * status afterwards, and turns a failure into an empty result with status 2.
 */
#include "NvProcess/cert/CertReaderBase.h"

#include "ASN1Pkix/name/UDNSettings.h"

namespace Halyard {

const ByteString& CertReaderBase::textOf(const RRDNSequence& name, Site site) {
    if (UDNSettings::RDN2Str(name, m_bsResult) == 0) return m_bsResult;
    return failResult(2, m_nameFailure->what, m_nameFailure->message, site);
}

const ByteString& CertReaderBase::oidOf(RAlgorithmIdentifier& algorithm, const char* what, Site site) {
    m_bsResult = algorithm.getAlgorithm();
    return algorithm.status() == 0 ? m_bsResult : failResult(2, what, algorithm, site);
}

ByteView CertReaderBase::keyOf(RSubjectPublicKeyInfo& keyInfo, Site site) {
    const ByteView key = keyInfo.getSubjectPublicKey();
    // On success the view depends on `keyInfo`; on failure it is an empty view of m_bsResult,
    // which is a member and outlives the call.
    return keyInfo.status() == 0 ? key : failResult(2, "pSubjectPublicKeyInfo", keyInfo, site);
}

}  // namespace Halyard
