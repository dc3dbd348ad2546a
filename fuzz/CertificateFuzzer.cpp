#include <cstdlib>

#include "ASN1Pkix/name/UDNSettings.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "support/ExtensionWalk.h"

using namespace Halyard;

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    RCertificate certificate;
    if (certificate.fromASN1Object({data, size}, Copy::No) != 0) return 0;

    RTBSCertificate& tbs = certificate.m_tbsCertificate;
    ByteString subject;
    UDNSettings::RDN2Str(tbs.m_subject, subject);
    UDNSettings::CompareByRDN(tbs.m_subject, tbs.m_issuer);
    tbs.m_signature.getAlgorithm();
    tbs.m_subjectPublicKeyInfo.getSubjectPublicKey();
    certificate.getSignature();
    test::walkExtensions(tbs.m_extensions);

    // Whatever BER came in, what goes out is a fixed point.
    const ByteString der = certificate.takeASN1Object();
    RCertificate again;
    if (again.fromASN1Object(der) != 0 || again.toASN1Object() != der) std::abort();
    return 0;
}
