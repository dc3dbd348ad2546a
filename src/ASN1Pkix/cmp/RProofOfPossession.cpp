/*
 * Reads and writes a proof of possession, a choice of four forms told apart by their context tag
 * number. m_ucBitMask holds that number itself: decoding stores the tag it found, and encoding
 * switches on it to pick the member. The signature is retagged in place, while the two private-key
 * forms sit inside a wrapper that is stripped on reading and added on writing.
 */
#include "ASN1Pkix/cmp/RProofOfPossession.h"

namespace Halyard {

int RProofOfPossession::setSignature(RPOPOSigningKey& proof) {
    return choose(kSignature, copyMember(m_signature, "m_signature", proof));
}

int RProofOfPossession::setKeyEncipherment(RPOPOPrivKey& proof) {
    return choose(kKeyEncipherment, copyMember(m_keyEncipherment, "m_keyEncipherment", proof));
}

int RProofOfPossession::decode(ByteView der, Copy) {
    ASN1Object element;
    if (const int step = decodeMember(element, "asnObj", der, Copy::No, 1)) return step;
    m_ucBitMask = element.tagNumber();
    // The signature arrives under [1] instead of the SEQUENCE tag, so the member has to accept a
    // replaced tag before it decodes.
    m_signature.m_ucImplicit = true;
    // For the two explicit forms: the contents of [2] or [3] are a complete POPOPrivKey with a tag
    // of its own.
    const ByteView wrapped = ASN1Object::contentOf(der);
    switch (m_ucBitMask) {
        case kRaVerified: return decodeMember(m_raVerified, "m_raVerified", der, Copy::Yes, 2);
        case kSignature: return decodeMember(m_signature, "m_signature", der, Copy::Yes, 3);
        case kKeyEncipherment: return decodeMember(m_keyEncipherment, "m_keyEncipherment", wrapped, Copy::Yes, 5);
        case kKeyAgreement: return decodeMember(m_keyAgreement, "m_keyAgreement", wrapped, Copy::Yes, 7);
        default: return fail(8, "m_ucBitMask", "Unknown component is chosen.");
    }
}

int RProofOfPossession::encode(DerBuilder& der) {
    m_signature.setImplicitTag(kSignature);
    switch (m_ucBitMask) {
        case kRaVerified: return encodeMember(m_raVerified, "m_raVerified", der, 1);
        case kSignature: return encodeMember(m_signature, "m_signature", der, 2);
        case kKeyEncipherment: return encodeWrapped(m_keyEncipherment, "m_keyEncipherment", der, 3);
        case kKeyAgreement: return encodeWrapped(m_keyAgreement, "m_keyAgreement", der, 5);
        default: return failNothingChosen(7);
    }
}

// Writes the proof first and then encloses everything added since the mark, so its length need not
// be known beforehand. The tag number is the current choice: 2 gives the byte A2, 3 gives A3. The
// wrapper is added even when the proof fails; the caller learns of that from the result.
int RProofOfPossession::encodeWrapped(RPOPOPrivKey& proof, const char* what, DerBuilder& der, int step) {
    const DerBuilder::Mark start = der.mark();
    const int result = encodeMember(proof, what, der, step);
    der.wrap(start, ber::kContextClass | ber::kConstructed, m_ucBitMask);
    return result;
}

}  // namespace Halyard
