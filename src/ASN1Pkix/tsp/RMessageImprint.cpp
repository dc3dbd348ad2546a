/*
 * Reads and writes the hash of the time-stamped data together with the algorithm that made it, and
 * hands out that algorithm's OID.
 */
#include "ASN1Pkix/tsp/RMessageImprint.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

const ByteString& RMessageImprint::getAlgorithmIdentifier() {
    enter();
    const ByteString& algorithm = m_hashAlgorithm.getAlgorithm();
    // The nested object's status is read after getAlgorithm, and a failure there becomes 1 here;
    // callers should check status() before they use the returned reference.
    m_nStatus = m_hashAlgorithm.status() != 0 ? fail(1, "m_hashAlgorithm", m_hashAlgorithm) : 0;
    return algorithm;
}

int RMessageImprint::decode(ByteView der, Copy) {
    // The caller's copy choice is ignored, so the fields do not depend on the input buffer staying
    // alive.
    SequenceReader in(*this, der, Copy::Yes);
    in.exactly(2, {.what = "count", .message = "At least 2 components are required."});
    in.field(m_hashAlgorithm, "m_hashAlgorithm", Tag::Sequence, {.tag = 5, .decode = 4});
    in.field(m_hashedMessage, "m_hashedMessage", Tag::OctetString, {.tag = 8, .decode = 7});
    return in.result();
}

int RMessageImprint::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_hashAlgorithm, "m_hashAlgorithm", 1);
    out.field(m_hashedMessage, "m_hashedMessage", 2);
    return out.finish();
}

}  // namespace Halyard
