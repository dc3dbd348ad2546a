/*
 * Decodes the input as a CRL, walks the extensions of the list and of its readable entries, then
 * compares it with a copying decode.
 */
#include <cstdlib>

#include "ASN1Pkix/x509/RCertificateList.h"
#include "ASN1Pkix/x509/RRevokedCertificate.h"
#include "support/ExtensionWalk.h"

using namespace Halyard;

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    RCertificateList crl;
    if (crl.fromASN1Object({data, size}, Copy::No) != 0) return 0;

    RTBSCertList& tbs = crl.m_tbsCertList;
    crl.getSignature();
    test::walkExtensions(tbs.m_crlExtensions);
    RRevokedCertificate entry;
    ByteView found;
    for (int i = 0; i < tbs.getRevokedCertificateCount(); ++i) {
        // An entry that cannot be fetched or decoded is skipped, so the reused record is walked
        // only after a successful decode.
        if (tbs.getRevokedCertificate(i, found) == 0 && entry.fromASN1Object(found, Copy::No) == 0) {
            test::walkExtensions(entry.m_crlEntryExtensions);
        }
    }

    // What decodes also encodes, and a copying decode gives the same without its input.
    RCertificateList copied;
    if (copied.fromASN1Object(ByteString(ByteView(data, size))) != 0) std::abort();
    // Compares the inner list only, not the signature around it.
    if (copied.m_tbsCertList.toASN1Object() != tbs.toASN1Object() || tbs.status() != 0) std::abort();
    return 0;
}
