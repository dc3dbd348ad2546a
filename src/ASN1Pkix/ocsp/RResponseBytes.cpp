#include "ASN1Pkix/ocsp/RResponseBytes.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RResponseBytes::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.exactly(2);
    in.field(m_responseType, "m_responseType", Tag::Oid, {.tag = 5, .decode = 4});
    in.field(m_response, "m_response", Tag::OctetString,
             {.tag = 8, .decode = 7, .message = "response component ASN1_TAG_OCTETSTRING."});
    return in.result();
}

}  // namespace Halyard
