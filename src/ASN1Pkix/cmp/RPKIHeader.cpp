#include "ASN1Pkix/cmp/RPKIHeader.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RPKIHeader::setMessageTime(i64 time) {
    enter();
    if (m_messageTime.setGMTTime(time) != 0) return fail(1, "m_messageTime", m_messageTime);
    m_messageTime.setExplicitTag(0);
    return markPresent(kHasMessageTime, 0);
}

int RPKIHeader::setProtectionAlg(RAlgorithmIdentifier& algorithm) {
    const int result = copyMember(m_protectionAlg, "m_protectionAlg", algorithm);
    m_protectionAlg.setExplicitTag(1);
    return markPresent(kHasProtectionAlg, result);
}

void RPKIHeader::setOctets(unsigned presenceBit, ASN1OctetString& member, int tag, ByteView value) {
    member.setValue(value);
    member.setExplicitTag(tag);
    m_ucBitMask |= presenceBit;
}

int RPKIHeader::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(3);
    in.field(m_pvno, "m_pvno", Tag::Integer, {.tag = 5, .decode = 4});
    in.field(m_sender, "m_sender", {.decode = 7});
    in.field(m_recipient, "m_recipient", {.decode = 9});
    in.optional(kHasMessageTime, m_messageTime, "m_messageTime", tagged(0), {.decode = 11});
    in.optional(kHasProtectionAlg, m_protectionAlg, "m_protectionAlg", tagged(1), {.decode = 13});
    in.optional(kHasSenderKID, m_senderKID, "m_senderKID", tagged(2), {.decode = 15});
    in.optional(kHasRecipKID, m_recipKID, "m_recipKID", tagged(3), {.decode = 17});
    in.optional(kHasTransactionID, m_transactionID, "m_transactionID", tagged(4), {.decode = 19});
    in.optional(kHasSenderNonce, m_senderNonce, "m_senderNonce", tagged(5), {.decode = 21});
    in.optional(kHasRecipNonce, m_recipNonce, "m_recipNonce", tagged(6), {.decode = 23});
    in.optional(kHasFreeText, m_freeText, "m_freeText", tagged(7), {.decode = 25});
    in.optional(kHasGeneralInfo, m_generalInfo, "m_generalInfo", tagged(8), {.decode = 27});
    return in.result();
}

int RPKIHeader::encode(DerBuilder& der) {
    m_generalInfo.setExplicitTag(8);
    SequenceWriter out(*this, der);
    out.field(m_pvno, "m_pvno", 1);
    out.field(m_sender, "m_sender", 2);
    out.field(m_recipient, "m_recipient", 3);
    out.optional(kHasMessageTime, m_messageTime, "m_messageTime", 4);
    out.optional(kHasProtectionAlg, m_protectionAlg, "m_protectionAlg", 5);
    out.optional(kHasSenderKID, m_senderKID, "m_senderKID", 6);
    out.optional(kHasRecipKID, m_recipKID, "m_recipKID", 7);
    out.optional(kHasTransactionID, m_transactionID, "m_transactionID", 8);
    out.optional(kHasSenderNonce, m_senderNonce, "m_senderNonce", 9);
    out.optional(kHasRecipNonce, m_recipNonce, "m_recipNonce", 10);
    out.optional(kHasFreeText, m_freeText, "m_freeText", 11);
    out.optional(kHasGeneralInfo, m_generalInfo, "m_generalInfo", 12);
    return out.finish();
}

}  // namespace Halyard
