/*
 * Times a whole revocation check against two CRLs with the same serials, the second with larger
 * entries. Both CRLs are issued outside the measured work, and one lambda adds a row for each, so
 * the two rows differ only in their input and can be compared with each other.
 */
#include "Bench.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/revocation/PCertListProcess.h"
#include "support/peers/Issuer.h"
#include "support/peers/Libcrypto.h"

namespace Halyard::bench {
namespace {

using test::TestPki;

// Both sides start from DER, verify the signature, and find that the certificate is not listed.
const Suite kSuite("Revocation", [](Table& table) {
    constexpr int kEntries = 500'000;
    // The date of an invalidityDate, 2020-12-31 00:00:00 UTC (RFC 5280, 5.3.2).
    const std::string invalidity = "2.5.29.24 = DER:180F32303230313233313030303030305A";
    test::CrlOrder reasons;
    test::CrlOrder reasonsAndDates;
    // The serials run from 1,000,000 to 1,499,999. The user's own has to lie outside them, since
    // both sides require that it is not found.
    for (int serial = 0; serial < kEntries; ++serial) {
        reasons.revoked.push_back({std::to_string(1'000'000 + serial), 1});
        reasonsAndDates.revoked.push_back({std::to_string(1'000'000 + serial), 1, "20210101000000Z", invalidity});
    }
    const ByteString& issuer = TestPki::ca().certificate;
    const ByteString& user = TestPki::alice().certificate;

    const auto check = [&](const std::string& work, const ByteString& crl, double required) {
        const auto ours = [&] {
            PCertListProcess list;
            // Starts as true, so that a call which succeeds without setting it still fails the
            // requirement.
            bool revoked = true;
            require(list.parseCertList(crl, issuer, user) == 0);
            require(list.isRevoked(PCertUtil2().getSerialNo(user), revoked) == 0 && !revoked);
        };
        const auto openssl = [&] {
            const auto list = test::fromDer<d2i_X509_CRL, X509_CRL_free>(crl);
            require(X509_CRL_verify(list.get(), X509_get0_pubkey(test::libcryptoCertificate(issuer).get())) == 1);
            // 0 means that no entry matches the certificate.
            require(X509_CRL_get0_by_cert(list.get(), nullptr, test::libcryptoCertificate(user).get()) == 0);
        };
        table.compare({.work = work, .ours = ours, .openssl = openssl, .required = required});
    };
    // The CRL is a temporary that lives until check returns, which is long enough because compare
    // measures before it returns.
    check("Check against a CRL of 500,000 entries", test::issueCrl(reasons), 6);
    check("Check against a CRL of 500,000 entries, each with a reasonCode and an invalidityDate",
          test::issueCrl(reasonsAndDates), 6);
});

}  // namespace
}  // namespace Halyard::bench
