#pragma once

#include "ASN1/ASN1BitString.h"
#include "ASN1Pkix/cmp/RPOPOSigningKeyInput.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// POPOSigningKey ::= SEQUENCE {                                     (RFC 4211, 4.1)
///     poposkInput          [0] IMPLICIT POPOSigningKeyInput OPTIONAL,
///     algorithmIdentifier  AlgorithmIdentifier,
///     signature            BIT STRING }
///
/// The decoder always copies.
class RPOPOSigningKey : public SETCodeBase {
public:
    static constexpr unsigned kHasPoposkInput = 0x01;

    RPOPOSigningKey() : SETCodeBase("RPOPOSigningKey") {}

    int setPOPOSigningKeyInput(RPOPOSigningKeyInput& input);
    int setAlgorithmIdentifier(RAlgorithmIdentifier& algorithm);

    RPOPOSigningKeyInput m_poposkInput;
    RAlgorithmIdentifier m_algorithmIdentifier;
    ASN1BitString m_signature;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
