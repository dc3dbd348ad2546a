#pragma once

#include "ASN1/ASN1GeneralizedTime.h"
#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/cmp/RPKIFreeText.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"
#include "ASN1Pkix/x509/RGeneralName.h"

namespace Halyard {

/// PKIHeader ::= SEQUENCE {                                          (RFC 4210, 5.1.1)
///     pvno           INTEGER,
///     sender         GeneralName,
///     recipient      GeneralName,
///     messageTime    [0] GeneralizedTime OPTIONAL,
///     protectionAlg  [1] AlgorithmIdentifier OPTIONAL,
///     senderKID      [2] OCTET STRING OPTIONAL,
///     recipKID       [3] OCTET STRING OPTIONAL,
///     transactionID  [4] OCTET STRING OPTIONAL,
///     senderNonce    [5] OCTET STRING OPTIONAL,
///     recipNonce     [6] OCTET STRING OPTIONAL,
///     freeText       [7] PKIFreeText OPTIONAL,
///     generalInfo    [8] SEQUENCE OF InfoTypeAndValue OPTIONAL }
///
/// A header in DER encodes back to the octets that were decoded, which the check of a protection relies on.
class RPKIHeader : public SETCodeBase {
public:
    static constexpr unsigned kHasMessageTime = 0x001;
    static constexpr unsigned kHasProtectionAlg = 0x002;
    static constexpr unsigned kHasSenderKID = 0x004;
    static constexpr unsigned kHasRecipKID = 0x008;
    static constexpr unsigned kHasTransactionID = 0x010;
    static constexpr unsigned kHasSenderNonce = 0x020;
    static constexpr unsigned kHasRecipNonce = 0x040;
    static constexpr unsigned kHasFreeText = 0x080;
    static constexpr unsigned kHasGeneralInfo = 0x100;

    /// The version of RFC 2510, which is the one that the authorities speak. The decoder takes any.
    static constexpr int kCmp1999 = 1;

    RPKIHeader() : SETCodeBase("RPKIHeader") { m_pvno.setValue(kCmp1999); }

    int setSender(RGeneralName& name) { return copyMember(m_sender, "m_sender", name); }
    int setRecipient(RGeneralName& name) { return copyMember(m_recipient, "m_recipient", name); }
    int setMessageTime(i64 time);
    int setProtectionAlg(RAlgorithmIdentifier& algorithm);
    void setSenderKID(ByteView id) { setOctets(kHasSenderKID, m_senderKID, 2, id); }
    void setRecipKID(ByteView id) { setOctets(kHasRecipKID, m_recipKID, 3, id); }
    void setSenderNonce(ByteView nonce) { setOctets(kHasSenderNonce, m_senderNonce, 5, nonce); }
    void setRecipNonce(ByteView nonce) { setOctets(kHasRecipNonce, m_recipNonce, 6, nonce); }

    ASN1Integer m_pvno;
    RGeneralName m_sender;
    RGeneralName m_recipient;
    ASN1GeneralizedTime m_messageTime;
    RAlgorithmIdentifier m_protectionAlg;
    ASN1OctetString m_senderKID;
    ASN1OctetString m_recipKID;
    ASN1OctetString m_transactionID;
    ASN1OctetString m_senderNonce;
    ASN1OctetString m_recipNonce;
    RPKIFreeText m_freeText;
    ASN1Sequence m_generalInfo;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;

    void setOctets(unsigned presenceBit, ASN1OctetString& member, int tag, ByteView value);
};

}  // namespace Halyard
