#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/TestPki.h"

// Certificates and CRLs made to order by OpenSSL. Times are YYYYMMDDHHMMSSZ and serial numbers hexadecimal.
// Extensions are written as in x509v3_config(5), one a line, and may be followed by the [sections] they refer to; of
// two lines for one extension the later holds, so a profile below can be amended by appending to it.

namespace Halyard::test {

/// Key identifiers, key usage, TestPki::kPolicy and, for a CA, basic constraints.
std::string userExtensions();
std::string caExtensions();

struct CertificateOrder {
    /// In UTF-8, first RDN first.
    std::string subject = "/C=KR/O=Larkspur/OU=Test/CN=Subject";
    /// std::nullopt for a self-signed certificate.
    std::optional<Identity> issuer = TestPki::ca();
    /// The subject's private key: another of TestPki's, or one from `openssl genpkey -outform DER`.
    ByteString key = TestPki::bob().key;
    std::string serial = "2001";
    std::string notBefore = "20200101000000Z";
    std::string notAfter = "20491201000000Z";
    std::string extensions = userExtensions();
    std::string digest = "SHA256";
};

/// issueCertificate({.subject = "/CN=Sub CA", .extensions = caExtensions() + "nameConstraints = permitted;DNS:a.kr"})
Identity issueCertificate(const CertificateOrder& order);

struct CrlOrder {
    struct Entry {
        std::string serial;
        /// A CRLReason (RFC 5280, 5.3.1).
        std::optional<int> reason;
        std::string date = "20210101000000Z";
        /// One more entry extension, as a line of x509v3_config(5): "1.2.3.4 = critical,DER:0500".
        std::string extension = {};
    };

    Identity issuer = TestPki::ca();
    std::vector<Entry> revoked;
    std::string thisUpdate = "20210101000000Z";
    /// Left out when empty.
    std::string nextUpdate = "20491201000000Z";
    std::optional<int> number = 1;
    std::string extensions = "authorityKeyIdentifier = keyid\n";
    std::string digest = "SHA256";
};

ByteString issueCrl(const CrlOrder& order);

}  // namespace Halyard::test
