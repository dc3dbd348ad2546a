/*
 * Reads and writes a virtual identifier, the hash algorithm followed by the hash value under tag
 * [0].
 */
#include "ASN1Pkix/vid/RVID.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RVID::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.exactly(2);
    in.field(m_hashAlg, "m_hashAlg", Tag::Sequence, {.tag = 5, .decode = 4});
    // The tag is named here for reading; for writing, encode relies on the one that the
    // constructor put on m_virtualID.
    in.field(m_virtualID, "m_virtualID", tagged(0),
             {.tag = 8, .decode = 7, .message = "virtualID component's option number is not 0."});
    return in.result();
}

int RVID::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_hashAlg, "m_hashAlg", 1);
    out.field(m_virtualID, "m_virtualID", 2);
    return out.finish();
}

}  // namespace Halyard
