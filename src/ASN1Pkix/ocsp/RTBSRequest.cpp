#include "ASN1Pkix/ocsp/RTBSRequest.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RTBSRequest::setRequestorName(RGeneralName& name) {
    return markPresent(kHasRequestorName, copyMember(m_requestorName, "m_requestorName", name));
}

int RTBSRequest::setRequestExtensions(RExtensions& extensions) {
    const int result = copyMember(m_requestExtensions, "m_requestExtensions", extensions);
    m_requestExtensions.setExplicitTag(2);
    return markPresent(kHasRequestExtensions, result);
}

int RTBSRequest::decode(ByteView der, Copy) {
    SequenceReader in(*this, der, Copy::Yes);
    in.atLeast(1, {.what = "nCount"});
    in.optional(kHasVersion, m_version, "m_version", tagged(0), {.decode = 4});
    in.optional(kHasRequestorName, m_requestorName, "m_requestorName", wrappedIn(1), {.decode = 8});
    in.field(m_requestList, "m_requestList", Tag::Sequence, {.tag = 11, .decode = 10});
    in.optional(kHasRequestExtensions, m_requestExtensions, "m_requestExtensions", explicitTag(2), {.decode = 13});
    return in.result();
}

int RTBSRequest::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.optional(kHasVersion, m_version, "m_version", 1);
    if (has(kHasRequestorName)) out.wrapped(1, m_requestorName, "m_requestorName", 2);
    out.field(m_requestList, "m_requestList", 4);
    out.optional(kHasRequestExtensions, m_requestExtensions, "m_requestExtensions", 5);
    return out.finish();
}

}  // namespace Halyard
