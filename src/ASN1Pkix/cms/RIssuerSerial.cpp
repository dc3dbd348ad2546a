/*
 * Reads and writes the issuer names and serial number that point to a certificate, plus an
 * optional unique identifier.
 */
#include "ASN1Pkix/cms/RIssuerSerial.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RIssuerSerial::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    // Two of the three fields are mandatory; a third element is left for the optional issuerUID.
    in.atLeast(2, {.what = "nCount", .message = "At least 2 component is required."});
    in.field(m_issuer, "m_issuer", Tag::Sequence,
             {.tag = 5, .decode = 4, .message = "issuer is not ASN1_TAG_SEQUENCE."});
    in.field(m_serialNumber, "m_serialNumber", Tag::Integer,
             {.tag = 8, .decode = 7, .message = "serialNumber is not ASN1_TAG_INTEGER."});
    // Told apart by its BIT STRING tag, as it has no context tag. With two elements the field is
    // simply absent.
    in.optional(kHasIssuerUID, m_issuerUID, "m_issuerUID", Tag::BitString, {.decode = 10});
    return in.result();
}

int RIssuerSerial::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_issuer, "m_issuer", 1);
    out.field(m_serialNumber, "m_serialNumber", 2);
    out.optional(kHasIssuerUID, m_issuerUID, "m_issuerUID", 3);
    return out.finish();
}

}  // namespace Halyard
