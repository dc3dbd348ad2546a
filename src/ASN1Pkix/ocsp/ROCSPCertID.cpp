#include "ASN1Pkix/ocsp/ROCSPCertID.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int ROCSPCertID::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.exactly(4);
    in.field(m_hashAlgorithm, "m_hashAlgorithm", Tag::Sequence, {.tag = 5, .decode = 4});
    in.field(m_issuerNameHash, "m_issuerNameHash", Tag::OctetString, {.tag = 8, .decode = 7});
    in.field(m_issuerKeyHash, "m_issuerKeyHash", Tag::OctetString, {.tag = 11, .decode = 10});
    in.field(m_serialNumber, "m_serialNumber", Tag::Integer, {.tag = 14, .decode = 13});
    return in.result();
}

int ROCSPCertID::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_hashAlgorithm, "m_hashAlgorithm", 1);
    out.field(m_issuerNameHash, "m_issuerNameHash", 2);
    out.field(m_issuerKeyHash, "m_issuerKeyHash", 3);
    out.field(m_serialNumber, "m_serialNumber", 4);
    return out.finish();
}

}  // namespace Halyard
