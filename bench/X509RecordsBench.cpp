#include <openssl/x509.h>

#include "ASN1Pkix/x509/RCertificate.h"
#include "ASN1Pkix/x509/RCertificateList.h"
#include "ASN1Pkix/x509/RRevokedCertificate.h"
#include "Bench.h"
#include "support/Der.h"
#include "support/TestPki.h"

namespace Halyard::bench {
namespace {

ByteString crlOf(int count) {
    constexpr size_t kRevokedList = 5;
    const ByteString date = test::tlv(0x17, {"210101000000Z"});
    std::string entries;
    for (int serial = 1; serial <= count; ++serial) entries += test::tlv(0x30, {test::derInteger(serial), date}).text();
    return test::derReplace(test::TestPki::caCrl(), {0, kRevokedList}, test::tlv(0x30, {entries}));
}

void decodeEveryEntry(ByteView der) {
    RCertificateList crl;
    require(crl.fromASN1Object(der, Copy::No) == 0);
    RRevokedCertificate entry;
    ByteView found;
    for (int i = 0; i < crl.m_tbsCertList.getRevokedCertificateCount(); ++i) {
        require(crl.m_tbsCertList.getRevokedCertificate(i, found) == 0 && entry.fromASN1Object(found, Copy::No) == 0);
    }
}

const Suite kSuite("X509Records", [](Table& table) {
    const ByteString& der = test::TestPki::alice().certificate;
    table.compare({.work = "Decode a certificate",
                   .ours = [&] { require(RCertificate().fromASN1Object(der, Copy::No) == 0); },
                   .openssl =
                       [&] {
                           const u8* cursor = der.data();
                           X509* certificate = d2i_X509(nullptr, &cursor, der.length());
                           require(certificate != nullptr);
                           X509_free(certificate);
                       }});

    // One limit for each entry: the time has to be linear in the size.
    constexpr double kSecondsPerEntry = 1e-6;
    for (const int count : {50'000, 500'000}) {
        const ByteString crl = crlOf(count);
        table.time({.work = "Decode a CRL and its " + std::to_string(count) + " entries",
                    .ours = [&] { decodeEveryEntry(crl); },
                    .limitSeconds = count * kSecondsPerEntry});
    }
});

}  // namespace
}  // namespace Halyard::bench
