#pragma once

#include "ASN1Pkix/keys/RsaSchemeParams.h"

namespace Halyard {

/// RSAES-OAEP-params ::= SEQUENCE {                                  (RFC 8017, A.2.1)
///     hashAlgorithm     [0] EXPLICIT HashAlgorithm DEFAULT sha1,
///     maskGenAlgorithm  [1] EXPLICIT MaskGenAlgorithm DEFAULT mgf1SHA1,
///     pSourceAlgorithm  [2] EXPLICIT PSourceAlgorithm DEFAULT pSpecifiedEmpty }
class RRSAES_OAEP_params : public RsaSchemeParams {
public:
    static constexpr unsigned kHasPSourceAlgorithm = 0x04;

    RRSAES_OAEP_params() : RsaSchemeParams("RRSAES_OAEP_params") {}

    RAlgorithmIdentifier m_pSourceAlgorithm;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
