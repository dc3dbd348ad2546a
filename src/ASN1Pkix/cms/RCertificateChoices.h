/*
 * Declares the record for one entry of a certificate set, which stays encoded until a reader
 * decodes it according to its alternative.
 */
#pragma once

#include "ASN1Pkix/cms/EncodedChoice.h"

namespace Halyard {

/// CertificateChoices ::= CHOICE {                                   (RFC 5652, 10.2.2)
///     certificate          Certificate,
///     extendedCertificate  [0] IMPLICIT ExtendedCertificate,
///     v1AttrCert           [1] IMPLICIT AttributeCertificateV1 }
class RCertificateChoices : public EncodedChoice {
public:
    // These are separate bits, not tag numbers: [0] maps to 2 and [1] to 4, which leaves zero to
    // mean that nothing is chosen.
    static constexpr unsigned kCertificate = 1;
    static constexpr unsigned kExtendedCertificate = 2;
    static constexpr unsigned kV1AttrCert = 4;

    RCertificateChoices() : EncodedChoice("RCertificateChoices") {}

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
