/*
 * Decodes the signed file list together with its signer and signature. The entries stay as DER
 * inside m_toBeSigned, to be fetched one at a time with getSignatureToken and decoded as
 * RSignatureToken.
 */
#include "ASN1Pkix/ctl/RSignatureValue.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RSignatureValue::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.exactly(4);
    // Only the outer SEQUENCE is checked here, so a malformed entry shows up when that entry is
    // decoded.
    in.field(m_toBeSigned, "m_toBeSigned", Tag::Sequence, {.tag = 5, .decode = 4});
    in.field(m_signatureAlgorithm, "m_signatureAlgorithm", Tag::Sequence, {.tag = 8, .decode = 7});
    in.field(m_signerAndSerialNumber, "m_signerAndSerialNumber", Tag::Sequence, {.tag = 11, .decode = 10});
    in.field(m_signature, "m_signature", Tag::OctetString, {.tag = 14, .decode = 13});
    return in.result();
}

}  // namespace Halyard
