/*
 * Holds the two algorithms of PBES2, one that derives a key from the password and one that
 * encrypts with that key.
 */
#pragma once

#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// PBES2-params ::= SEQUENCE {                                       (RFC 8018, A.4)
///     keyDerivationFunc  AlgorithmIdentifier,
///     encryptionScheme   AlgorithmIdentifier }
class RPBES2_params : public SETCodeBase {
public:
    RPBES2_params() : SETCodeBase("RPBES2_params") {}

    // For PBKDF2, the parameters inside are a PBKDF2-params.
    RAlgorithmIdentifier m_keyDerivationFunc;
    RAlgorithmIdentifier m_encryptionScheme;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
