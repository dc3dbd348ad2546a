#include "ASN1Pkix/cmp/RCertReqMsg.h"

#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RCertReqMsg::setPop(ByteView der) {
    enter();
    return markPresent(kHasPop, decodeMember(m_pop, "m_pop", der, Copy::Yes, 1));
}

int RCertReqMsg::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_certReq, "m_certReq", 1);
    out.optional(kHasPop, m_pop, "m_pop", 2);
    out.optional(kHasRegInfo, m_regInfo, "m_regInfo", 3);
    return out.finish();
}

}  // namespace Halyard
