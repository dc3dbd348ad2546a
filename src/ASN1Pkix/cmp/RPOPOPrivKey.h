#pragma once

#include "ASN1/ASN1BitString.h"
#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// POPOPrivKey ::= CHOICE {                                          (RFC 4211, 4.2)
///     thisMessage        [0] IMPLICIT BIT STRING,
///     subsequentMessage  [1] IMPLICIT INTEGER { encrCert (0), challengeResp (1) },
///     dhMAC              [2] IMPLICIT BIT STRING }
///
/// The decoder always copies.
class RPOPOPrivKey : public SETCodeBase {
public:
    // An alternative is its tag number.
    static constexpr unsigned kThisMessage = 0;
    static constexpr unsigned kSubsequentMessage = 1;
    static constexpr unsigned kDhMAC = 2;
    static constexpr unsigned kNothingChosen = 0xFF;

    enum SubsequentMessage : int { kEncrCert = 0, kChallengeResp = 1 };

    RPOPOPrivKey() : SETCodeBase("RPOPOPrivKey") { m_ucBitMask = kNothingChosen; }

    void setSubsequentMessage(int message);

    ASN1BitString m_thisMessage;
    ASN1Integer m_subsequentMessage;
    ASN1BitString m_dhMAC;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
