/*
 * Decodes the input as a certificate that borrows the input's bytes, runs the name, key, signature
 * and extension readers over it, and checks it against a copying decode.
 */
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

    // What decodes also encodes, and a copying decode gives the same without its input.
    RCertificate copied;
    // The temporary ByteString is gone after this statement, so a view kept into it would dangle
    // in the comparison below.
    if (copied.fromASN1Object(ByteString(ByteView(data, size))) != 0) std::abort();
    if (copied.toASN1Object() != certificate.toASN1Object() || copied.status() != 0) std::abort();
    return 0;
}
