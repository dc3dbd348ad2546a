/*
 * Splits a certificate into signed part, signature algorithm and signature, and writes the three
 * back in the same order.
 */
#include "ASN1Pkix/x509/RCertificate.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"
#include "Util/InputHint.h"

namespace Halyard {

int RCertificate::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.exactly(3);
    in.field(m_tbsCertificate, "m_tbsCertificate", Tag::Sequence, {.tag = 5, .decode = 4});
    in.field(m_signatureAlgorithm, "m_signatureAlgorithm", Tag::Sequence, {.tag = 8, .decode = 7});
    in.field(m_signature, "m_signature", Tag::BitString, {.tag = 11, .decode = 10});
    // A failed input is passed on as text, in case PEM was given where DER is expected; the result
    // stays the failure.
    if (!in.ok()) notePemGiven(der.text());
    return in.result();
}

int RCertificate::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_tbsCertificate, "m_tbsCertificate", 1);
    out.field(m_signatureAlgorithm, "m_signatureAlgorithm", 2);
    out.field(m_signature, "m_signature", 3);
    return out.finish();
}

}  // namespace Halyard
