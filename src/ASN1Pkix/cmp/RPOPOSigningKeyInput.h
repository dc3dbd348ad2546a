#pragma once

#include "ASN1Pkix/cmp/RPKMACValue.h"
#include "ASN1Pkix/x509/RGeneralName.h"
#include "ASN1Pkix/x509/RSubjectPublicKeyInfo.h"

namespace Halyard {

/// POPOSigningKeyInput ::= SEQUENCE {                                (RFC 4211, 4.1)
///     authInfo   CHOICE { sender [0] EXPLICIT GeneralName, publicKeyMAC PKMACValue },
///     publicKey  SubjectPublicKeyInfo }
///
/// The decoder always copies.
class RPOPOSigningKeyInput : public SETCodeBase {
public:
    static constexpr unsigned kSender = 0;
    static constexpr unsigned kPublicKeyMAC = 1;
    static constexpr unsigned kNothingChosen = 0xFF;

    RPOPOSigningKeyInput() : SETCodeBase("RPOPOSigningKeyInput") { m_ucBitMask = kNothingChosen; }

    int setSender(RGeneralName& sender) { return choose(kSender, copyMember(m_sender, "m_sender", sender)); }
    /// From the DER of a SubjectPublicKeyInfo; 1 when it is none.
    int setPublicKey(ByteView der);

    RGeneralName m_sender;
    RPKMACValue m_publicKeyMAC;
    RSubjectPublicKeyInfo m_publicKey;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
