/*
 * Assembles, reads and writes a private key record that keeps the domain parameters and the key in
 * one SEQUENCE. A key taken from a standard container arrives in two parts, through setParam and
 * setKey, after which encode can write them as one record.
 */
#include "ASN1Pkix/keys/RDSAPrivateKey.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RDSAPrivateKey::setKey(ByteView x, ByteView y) {
    enter();
    // Each is the whole of what carries it: the privateKey OCTET STRING, and the certificate's subjectPublicKey.
    if (m_x.fromWholeASN1Object(x) != 0) return fail(1, "m_x", m_x);
    // By now x has been replaced, so a result of 2 leaves the new x beside an unusable y.
    return markPresent(kHasY, m_y.fromWholeASN1Object(y) != 0 ? fail(2, "m_y", m_y) : 0);
}

int RDSAPrivateKey::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(4);
    in.field(m_p, "m_p", Tag::Integer, {.tag = 3, .decode = 2});
    in.field(m_q, "m_q", Tag::Integer, {.tag = 6, .decode = 5});
    in.field(m_g, "m_g", Tag::Integer, {.tag = 9, .decode = 8});
    in.field(m_x, "m_x", Tag::Integer, {.tag = 12, .decode = 11});
    // All components are INTEGERs, so position alone identifies them: a fifth one is y, and a
    // record of four has none.
    in.optional(kHasY, m_y, "m_y", Tag::Integer, {.decode = 14});
    return in.result();
}

int RDSAPrivateKey::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_p, "m_p", 2);
    out.field(m_q, "m_q", 3);
    out.field(m_g, "m_g", 4);
    out.field(m_x, "m_x", 5);
    out.optional(kHasY, m_y, "m_y", 6);
    return out.finish();
}

}  // namespace Halyard
