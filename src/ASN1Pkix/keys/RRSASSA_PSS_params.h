#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/keys/RsaSchemeParams.h"

namespace Halyard {

/// RSASSA-PSS-params ::= SEQUENCE {                                  (RFC 4055, 3.1)
///     hashAlgorithm     [0] EXPLICIT HashAlgorithm DEFAULT sha1,
///     maskGenAlgorithm  [1] EXPLICIT MaskGenAlgorithm DEFAULT mgf1SHA1,
///     saltLength        [2] EXPLICIT INTEGER DEFAULT 20,
///     trailerField      [3] EXPLICIT INTEGER DEFAULT 1 }
class RRSASSA_PSS_params : public RsaSchemeParams {
public:
    static constexpr unsigned kHasSaltLength = 0x04;
    static constexpr unsigned kHasTrailerField = 0x08;
    static constexpr int kDefaultSaltLength = 20;

    RRSASSA_PSS_params() : RsaSchemeParams("RRSASSA_PSS_params") {}

    void setSaltLength(int octets);

    ASN1Integer m_saltLength;
    ASN1Integer m_trailerField;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
