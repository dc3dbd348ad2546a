#include "ASN1Pkix/pkcs/RCRLBag.h"

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

void RCRLBag::setCrlId() {
    m_crlId.setOID(oid::kX509Crl);
}

int RCRLBag::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.exactly(2);
    in.field(m_crlId, "m_crlId", Tag::Oid, {.tag = 5, .decode = 4, .message = "crlId component is not ASN1_TAG_OID"});
    in.field(m_crlValue, "m_crlValue", wrappedIn(0), {.tag = 8, .message = "crlValue's option number is not 0."});
    return in.result();
}

int RCRLBag::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_crlId, "m_crlId", 1);
    out.wrapped(0, m_crlValue);
    return out.finish();
}

}  // namespace Halyard
