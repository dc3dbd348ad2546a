/*
 * Reads a CRL by first taking its tbsCertList as a raw element, then decoding that element, so
 * that the signed bytes stay available beside the parsed fields.
 */
#include "ASN1Pkix/x509/RCertificateList.h"

#include "ASN1Pkix/SequenceReader.h"
#include "Util/InputHint.h"

namespace Halyard {

int RCertificateList::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.exactly(3);
    in.field(m_signedOctets, "m_tbsCertList", Tag::Sequence,
             {.tag = 5, .message = "tbsCertList component is not ASN1_TAG_SEQUENCE"});
    // Decoded from the member and not from der: m_tbsCertList borrows, so m_signedOctets must stay
    // unchanged while it is in use.
    if (in.ok() && m_tbsCertList.fromASN1Object(m_signedOctets, Copy::No) != 0) {
        in.fail(4, "m_tbsCertList", m_tbsCertList);
    }
    in.field(m_signatureAlgorithm, "m_signatureAlgorithm", Tag::Sequence,
             {.tag = 8, .decode = 7, .message = "signatureAlgorithm component is not ASN1_TAG_SEQUENCE"});
    in.field(m_signature, "m_signature", Tag::BitString,
             {.tag = 11, .decode = 10, .message = "signature component is not ASN1_TAG_BITSTRING"});
    if (!in.ok()) notePemGiven(der.text());
    return in.result();
}

}  // namespace Halyard
