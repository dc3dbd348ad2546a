// Until the directory retrieval and the revocation checks are in, whatever needs them is refused.

#include "LarkApi/directory/DirectoryAddress.h"
#include "LarkApi/directory/IssuerRetrieval.h"
#include "LarkApi/revocation/CrlCheck.h"
#include "LarkApi/revocation/OcspCheck.h"

namespace Halyard {

int resolveTrustListAddress(ApiCall call, ByteView, std::string&) {
    return call.fail(LARK_ERR_NOT_SUPPORTED);
}

int fetchIssuerCert(ApiCall call, int, ByteView, ByteString&) {
    return call.fail(LARK_ERR_NOT_SUPPORTED);
}

int checkRevocationByCRL(ApiCall call, ListKind, ByteView, const IssuedCert&) {
    return call.fail(LARK_ERR_NOT_SUPPORTED);
}

int checkRevocationByOCSP(ApiCall call, ByteView, const IssuedCert&, const OcspRequester&, ByteString&) {
    return call.fail(LARK_ERR_NOT_SUPPORTED);
}

}  // namespace Halyard
