#pragma once

#include "ASN1/ASN1Null.h"
#include "ASN1Pkix/cmp/RPOPOPrivKey.h"
#include "ASN1Pkix/cmp/RPOPOSigningKey.h"

namespace Halyard {

/// ProofOfPossession ::= CHOICE {                                    (RFC 4211, 4)
///     raVerified       [0] IMPLICIT NULL,
///     signature        [1] IMPLICIT POPOSigningKey,
///     keyEncipherment  [2] EXPLICIT POPOPrivKey,
///     keyAgreement     [3] EXPLICIT POPOPrivKey }
///
/// The decoder always copies.
class RProofOfPossession : public SETCodeBase {
public:
    // An alternative is its tag number.
    static constexpr unsigned kRaVerified = 0;
    static constexpr unsigned kSignature = 1;
    static constexpr unsigned kKeyEncipherment = 2;
    static constexpr unsigned kKeyAgreement = 3;
    static constexpr unsigned kNothingChosen = 0xFF;

    RProofOfPossession() : SETCodeBase("RProofOfPossession") { m_ucBitMask = kNothingChosen; }

    int setSignature(RPOPOSigningKey& proof);
    int setKeyEncipherment(RPOPOPrivKey& proof);

    ASN1Null m_raVerified;
    RPOPOSigningKey m_signature;
    RPOPOPrivKey m_keyEncipherment;
    RPOPOPrivKey m_keyAgreement;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;

    int encodeWrapped(RPOPOPrivKey& proof, const char* what, DerBuilder& der, int step);
};

}  // namespace Halyard
