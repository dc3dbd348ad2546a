#include "ASN1Pkix/pkcs/RDigestInfo.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RDigestInfo::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.exactly(2);
    in.field(m_digestAlgorithm, "m_digestAlgorithm", Tag::Sequence, {.tag = 5, .decode = 4});
    in.field(m_digest, "m_digest", Tag::OctetString, {.tag = 8, .decode = 7});
    return in.result();
}

int RDigestInfo::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_digestAlgorithm, "m_digestAlgorithm", 1);
    out.field(m_digest, "m_digest", 2);
    return out.finish();
}

}  // namespace Halyard
