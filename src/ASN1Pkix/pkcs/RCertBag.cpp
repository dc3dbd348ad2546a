#include "ASN1Pkix/pkcs/RCertBag.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RCertBag::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.exactly(2, {.message = "The number of components is not two."});
    in.field(m_certId, "m_certId", Tag::Oid, {.tag = 5, .decode = 4});
    in.field(m_certValue, "m_certValue", wrappedIn(0), {.tag = 8, .message = "certValue's option number is not 0"});
    return in.result();
}

int RCertBag::encode(DerBuilder& der) {
    ASN1Object value;
    if (const int step = decodeMember(value, "asnObject", m_certValue, Copy::No, 1)) return step;
    value.setExplicitTag(0);

    SequenceWriter out(*this, der);
    out.field(m_certId, "m_certId", 1);
    out.field(value, "asnObject", 2);
    return out.finish();
}

}  // namespace Halyard
