#include "ASN1Pkix/ocsp/RSignature.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

void RSignature::addCert(ByteView der) {
    m_certs.addComponent(der);
    m_ucBitMask |= kHasCerts;
}

int RSignature::decode(ByteView der, Copy) {
    SequenceReader in(*this, der, Copy::Yes);
    in.atLeast(2);
    in.field(m_signatureAlgorithm, "m_signatureAlgorithm", Tag::Sequence, {.tag = 5, .decode = 4});
    in.field(m_signature, "m_signature", Tag::BitString, {.tag = 8, .decode = 7});
    in.optional(kHasCerts, m_certs, "m_certs", tagged(0), {.decode = 10});
    return in.result();
}

int RSignature::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    m_certs.setExplicitTag(0);
    out.field(m_signatureAlgorithm, "m_signatureAlgorithm", 1);
    out.field(m_signature, "m_signature", 2);
    out.optional(kHasCerts, m_certs, "m_certs", 3);
    return out.finish();
}

}  // namespace Halyard
