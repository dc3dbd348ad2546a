#pragma once

#include "support/Bytes.h"

namespace Halyard::test {

/// A certificate and its unencrypted PKCS#8 key, both DER.
struct Identity {
    ByteString certificate;
    ByteString key;

    /// The SubjectPublicKeyInfo of the certificate.
    ByteString publicKey() const;
    /// The key with an identity random among its attributes.
    ByteString keyWithRandom(ByteView random) const;
};

/// The hierarchy in tests/data/pki, made by scripts/make-test-pki. The root issued the CA and the CA all the others.
/// Names are C=KR, O=Larkspur, OU=Test and the CN given below; keys are RSA-2048 and signatures SHA-256. Everything is
/// valid from 2020-01-01 until December 2049, and carries key identifiers, key usage and the policy kPolicy.
struct TestPki {
    static constexpr const char* kPolicy = "1.3.6.1.4.1.32473.1";

    static const Identity& root();     ///< "Root CA", serial 01
    static const Identity& ca();       ///< "Issuing CA", 02
    static const Identity& alice();    ///< "Alice", 1001: digitalSignature and nonRepudiation
    static const Identity& aliceKm();  ///< "Alice", 1002: keyEncipherment
    static const Identity& bob();      ///< "Bob", 1003: all three usages, as for the next three
    static const Identity& rsa1024();  ///< "Carol", 1004
    static const Identity& hangul();   ///< "홍길동", 1005
    static const Identity& revoked();  ///< "Mallory", 1006: revoked on 2021-01-01 for keyCompromise
    static const Identity& tsa();      ///< "Time-Stamping Authority", 1007
    static const Identity& ocsp();     ///< "OCSP Responder", 1008

    /// KCDSA keys for digitalSignature and nonRepudiation, made by scripts/make-test-kcdsa. OpenSSL cannot use them.
    static const Identity& kcdsa2048();  ///< "Dave", 1009
    static const Identity& kcdsa1024();  ///< "Erin", 100A: signs with SHA-1 only

    /// Both were issued on 2021-01-01 and hold until December 2049. The root's is empty.
    static const ByteString& rootCrl();
    static const ByteString& caCrl();
};

}  // namespace Halyard::test
