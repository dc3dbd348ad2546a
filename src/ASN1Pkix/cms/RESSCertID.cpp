/*
 * Reads and writes a reference to a certificate: its hash and, optionally, its issuer and serial
 * number.
 */
#include "ASN1Pkix/cms/RESSCertID.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RESSCertID::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(1, {.what = "nCount"});
    // The hash must come first, so an ESSCertIDv2 that names its hash algorithm, a SEQUENCE, fails
    // here.
    in.field(m_certHash, "m_certHash", Tag::OctetString, {.tag = 5, .decode = 4});
    in.optional(kHasIssuerSerial, m_issuerSerial, "m_issuerSerial", Tag::Sequence, {.decode = 7});
    return in.result();
}

int RESSCertID::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_certHash, "m_certHash", 1);
    out.optional(kHasIssuerSerial, m_issuerSerial, "m_issuerSerial", 2);
    return out.finish();
}

}  // namespace Halyard
