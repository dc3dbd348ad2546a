/*
 * Reads and writes the signature form of a proof of possession: an optional signed input, an
 * algorithm and a signature. The setters copy their argument into a member, and the optional input
 * alone has a presence bit, which decides whether encoding writes it.
 */
#include "ASN1Pkix/cmp/RPOPOSigningKey.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RPOPOSigningKey::setPOPOSigningKeyInput(RPOPOSigningKeyInput& input) {
    return markPresent(kHasPoposkInput, copyMember(m_poposkInput, "m_poposkInput", input));
}

int RPOPOSigningKey::setAlgorithmIdentifier(RAlgorithmIdentifier& algorithm) {
    return copyMember(m_algorithmIdentifier, "m_algorithmIdentifier", algorithm);
}

int RPOPOSigningKey::decode(ByteView der, Copy) {
    SequenceReader in(*this, der, Copy::Yes);
    // Two is the minimum because the algorithm and the signature are mandatory; the input makes
    // three.
    in.atLeast(2, {.what = "nCount"});
    in.optional(kHasPoposkInput, m_poposkInput, "m_poposkInput", implicitTag(0), {.decode = 4});
    in.field(m_algorithmIdentifier, "m_algorithmIdentifier", Tag::Sequence, {.tag = 7, .decode = 6});
    in.field(m_signature, "m_signature", Tag::BitString, {.tag = 10, .decode = 9});
    return in.result();
}

int RPOPOSigningKey::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    // Must precede the write: [0] takes the place of the SEQUENCE tag, and the decoder looks for
    // it.
    m_poposkInput.setImplicitTag(0);
    out.optional(kHasPoposkInput, m_poposkInput, "m_poposkInput", 1);
    out.field(m_algorithmIdentifier, "m_algorithmIdentifier", 2);
    out.field(m_signature, "m_signature", 3);
    return out.finish();
}

}  // namespace Halyard
