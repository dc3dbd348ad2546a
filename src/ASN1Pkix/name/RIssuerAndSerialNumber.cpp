/*
 * Converts between DER and an issuer name paired with a serial number. Both directions go through
 * sequence helpers that collect the faults, so the result is known only at the final call.
 */
#include "ASN1Pkix/name/RIssuerAndSerialNumber.h"

#include "ASN1/ASN1Null.h"
#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RIssuerAndSerialNumber::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    if (!in.optional(kHasIssuer, m_issuer, "m_issuer", Tag::Sequence, {.decode = 3})) {
        in.take("m_issuer", Tag::Null,
                {.tag = 4, .message = "issuer component is not ASN1_TAG_SEQUENCE or ASN1_TAG_NULLTAG."});
    }
    in.field(m_serialNumber, "m_serialNumber", Tag::Integer, {.tag = 7, .decode = 6});
    return in.result();
}

int RIssuerAndSerialNumber::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.optional(kHasIssuer, m_issuer, "m_issuer", 1);
    // Keeps the serial number in second place, where decode looks for it.
    if (!has(kHasIssuer)) out.raw(ASN1Null::kDer);
    out.field(m_serialNumber, "m_serialNumber", 2);
    return out.finish();
}

}  // namespace Halyard
