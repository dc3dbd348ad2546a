/*
 * Reads and writes a public key record of p, q, g and y. setKey replaces y alone, so the domain
 * parameters have to be supplied separately before encoding.
 */
#include "ASN1Pkix/keys/RDSAPublicKey.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RDSAPublicKey::setKey(ByteView y) {
    enter();
    // y is the whole of a subjectPublicKey (RFC 3279, 2.3.2 for DSA, as KCDSA writes it).
    return m_y.fromWholeASN1Object(y) != 0 ? fail(1, "m_y", m_y) : 0;
}

int RDSAPublicKey::decode(ByteView der, Copy) {
    // The caller's copy mode is ignored: the members own their data and der may be released
    // afterwards.
    SequenceReader in(*this, der, Copy::Yes);
    // A private record without y also consists of four INTEGERs and would decode here with x taken
    // as y, so the caller must know which kind it holds.
    in.exactly(4);
    in.field(m_p, "m_p", Tag::Integer, {.tag = 8, .decode = 7});
    in.field(m_q, "m_q", Tag::Integer, {.tag = 11, .decode = 10});
    in.field(m_g, "m_g", Tag::Integer, {.tag = 14, .decode = 13});
    in.field(m_y, "m_y", Tag::Integer, {.tag = 17, .decode = 16});
    return in.result();
}

int RDSAPublicKey::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_p, "m_p", 2);
    out.field(m_q, "m_q", 3);
    out.field(m_g, "m_g", 4);
    out.field(m_y, "m_y", 5);
    return out.finish();
}

}  // namespace Halyard
