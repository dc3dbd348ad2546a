/*
 * Converts a certificate body, its signature algorithm and its signature to and from a SEQUENCE of
 * three elements.
 */
#include "ASN1Pkix/cms/RExtendedCertificate.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

// The caller's Copy is unnamed and ignored: the reader gets Copy::Yes even when Copy::No was asked
// for.
int RExtendedCertificate::decode(ByteView der, Copy) {
    SequenceReader in(*this, der, Copy::Yes);
    // No field is optional, so two or four elements are both refused.
    in.exactly(3);
    in.field(m_extendedCertificateInfo, "m_extendedCertificateInfo", Tag::Sequence, {.tag = 5, .decode = 4});
    in.field(m_signatureAlgorithm, "m_signatureAlgorithm", Tag::Sequence, {.tag = 8, .decode = 7});
    in.field(m_signature, "m_signature", Tag::BitString, {.tag = 11, .decode = 10});
    return in.result();
}

int RExtendedCertificate::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_extendedCertificateInfo, "m_extendedCertificateInfo", 1);
    out.field(m_signatureAlgorithm, "m_signatureAlgorithm", 2);
    out.field(m_signature, "m_signature", 3);
    return out.finish();
}

}  // namespace Halyard
