#include "ASN1Pkix/ocsp/ROCSPRequest.h"

#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int ROCSPRequest::setSignature(RSignature& signature) {
    const int result = copyMember(m_optionalSignature, "m_optionalSignature", signature);
    m_optionalSignature.setExplicitTag(0);
    return markPresent(kHasOptionalSignature, result);
}

int ROCSPRequest::setTBSRequest(ByteView der) {
    enter();
    return decodeMember(m_tbsRequest, "m_tbsRequest", der, Copy::Yes, 1);
}

int ROCSPRequest::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_tbsRequest, "m_tbsRequest", 1);
    out.optional(kHasOptionalSignature, m_optionalSignature, "m_optionalSignature", 2);
    return out.finish();
}

}  // namespace Halyard
