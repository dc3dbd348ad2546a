#include "ASN1Pkix/cmp/RCertId.h"

#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RCertId::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_issuer, "m_issuer", 1);
    out.field(m_serialNumber, "m_serialNumber", 2);
    return out.finish();
}

}  // namespace Halyard
