/*
 * Converts between DER and the data that a proof-of-possession signature covers: the requester, as
 * a name or a MAC value, followed by the public key. m_ucBitMask holds the chosen alternative as a
 * number, not as a set of flags; decoding records it and encoding branches on it.
 */
#include "ASN1Pkix/cmp/RPOPOSigningKeyInput.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RPOPOSigningKeyInput::setPublicKey(ByteView der) {
    enter();
    return decodeMember(m_publicKey, "m_publicKey", der, Copy::Yes, 1);
}

int RPOPOSigningKeyInput::decode(ByteView der, Copy) {
    SequenceReader in(*this, der, Copy::Yes);
    // Drops the choice of an earlier decode. Zero would mean the sender, so an empty choice needs
    // a value of its own.
    m_ucBitMask = kNothingChosen;
    in.exactly(2);
    // A PKMACValue is itself a SEQUENCE and the sender is wrapped in [0], so the first tag settles
    // the alternative. Any other tag goes to the sender branch, whose message reports it.
    if (in.nextHas(Tag::Sequence)) {
        in.field(m_publicKeyMAC, "m_publicKeyMAC", {.decode = 7});
        choose(kPublicKeyMAC, in.status());
    } else {
        in.field(m_sender, "m_sender", wrappedIn(0),
                 {.tag = 8, .decode = 5, .message = "Unknown component is chosen in authInfo component."});
        choose(kSender, in.status());
    }
    in.field(m_publicKey, "m_publicKey", Tag::Sequence, {.tag = 11, .decode = 10});
    return in.result();
}

int RPOPOSigningKeyInput::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    switch (m_ucBitMask) {
        case kSender: out.wrapped(0, m_sender, "m_sender", 1); break;
        case kPublicKeyMAC: out.field(m_publicKeyMAC, "m_publicKeyMAC", 3); break;
        default: return fail(4, "m_ucBitMask", "Any component is not chosen in authInfo component.");
    }
    out.field(m_publicKey, "m_publicKey", 5);
    return out.finish();
}

}  // namespace Halyard
