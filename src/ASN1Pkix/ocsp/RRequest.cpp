#include "ASN1Pkix/ocsp/RRequest.h"

#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RRequest::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_reqCert, "m_reqCert", 1);
    out.optional(kHasSingleRequestExtensions, m_singleRequestExtensions, "m_singleRequestExtensions", 2);
    return out.finish();
}

}  // namespace Halyard
